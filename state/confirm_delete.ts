import { get } from "svelte/store";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { notesOf } from "./note_sequences.ts";
import { onSnippetDeleted } from "./snippet_updates.ts";
import { currentFolder } from "./stores.ts";

/** Deletes the snippet's file in its sequence and forgets the snippet; a failed deletion changes nothing and is only logged. */
export async function confirmDelete(snippet: Snippet): Promise<void> {
  const folder = get(currentFolder);
  if (folder === null) return;
  const notes = notesOf(folder);
  const sequence = notes.of(snippet);
  await sequence.run(async () => {
    const deleted = sequence.snippet;
    try {
      await new SnippetService(folder).deleteSnippet(deleted);
    } catch (error) {
      console.error("[ContentPanel] Failed to delete snippet:", error);
      return;
    }
    notes.forget(snippetKey(deleted));
    if (get(currentFolder) === folder) onSnippetDeleted(deleted);
  });
}
