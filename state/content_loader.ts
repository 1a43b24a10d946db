import { get } from "svelte/store";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { failureText } from "./failure_text.ts";
import { loadErrorText } from "./load_error_text.ts";
import { readNote } from "./read_note.ts";
import { currentFolder, loadingSnippetIds, snippetContents } from "./stores.ts";

const MAX_RUNNING = 3;
const FIRST_LOADS = 20;

/** Reads a snippet's file into `snippetContents` unless it is loaded or loading; a failure stores an error text. */
export async function loadSnippetContent(snippet: Snippet): Promise<void> {
  const key = snippetKey(snippet);
  if (get(snippetContents).has(key) || get(loadingSnippetIds).has(key)) return;
  const folder = get(currentFolder);
  if (folder === null) {
    console.warn("[ContentPanel] No folder set, cannot load snippet");
    return;
  }
  loadingSnippetIds.update((keys) => new Set(keys).add(key));
  try {
    // Taken in by the note's sequence, for the open folder only, unless a newer text was asked to be written meanwhile.
    await readNote(folder, snippet);
  } catch (error) {
    console.error("[ContentPanel] Failed to load snippet:", snippet.date, snippet.title, error);
    // A text read for a folder that is no longer open belongs to no snippet on screen.
    if (get(currentFolder) !== folder || get(snippetContents).has(key)) return;
    snippetContents.put(key, loadErrorText(failureText(error)));
  } finally {
    loadingSnippetIds.update((keys) => {
      const left = new Set(keys);
      left.delete(key);
      return left;
    });
  }
}

/** The content panel's read queue: first in, first out, each key once, at most 3 reads at a time. */
export interface ContentLoader {
  /** Queues the snippet unless it is loaded, loading or queued. */
  enqueueLoad(snippet: Snippet): void;
  /** Queues the first 20 snippets of the list. */
  loadInitial(list: readonly Snippet[]): void;
}

/** A loader with an empty queue, one per content panel. */
export function createContentLoader(): ContentLoader {
  const queue: Snippet[] = [];
  let running = 0;

  const isLoadedOrLoading = (key: string): boolean => get(snippetContents).has(key) || get(loadingSnippetIds).has(key);

  function pumpLoadQueue(): void {
    while (queue.length > 0 && running < MAX_RUNNING) {
      const snippet = queue.shift() as Snippet;
      if (isLoadedOrLoading(snippetKey(snippet))) continue;
      running += 1;
      void loadSnippetContent(snippet).finally(() => {
        running -= 1;
        pumpLoadQueue();
      });
    }
  }

  function enqueueLoad(snippet: Snippet): void {
    const key = snippetKey(snippet);
    if (isLoadedOrLoading(key) || queue.some((queued) => snippetKey(queued) === key)) return;
    queue.push(snippet);
    pumpLoadQueue();
  }

  return {
    enqueueLoad,
    loadInitial: (list) => list.slice(0, FIRST_LOADS).forEach(enqueueLoad),
  };
}
