import { get, type Readable } from "svelte/store";
import type { ChangedKeys } from "./contents_store.ts";
import { loadingSnippetIds, snippetContents } from "./stores.ts";

type Listener = (text: string | undefined) => void;

// Every card follows one key. Subscribing each card to the whole content map would wake all of
// them at every read of any one file; here a change wakes only the cards whose text changed.
const listeners = new Map<string, Set<Listener>>();
const shown = new Map<string, string | undefined>();
let following = false;

const textOf = (key: string): string | undefined =>
  get(loadingSnippetIds).has(key) ? undefined : get(snippetContents).get(key);

function notifyChanged(keys: ChangedKeys = null): void {
  for (const key of keys ?? listeners.keys()) {
    const keyListeners = listeners.get(key);
    if (keyListeners === undefined) continue;
    const text = textOf(key);
    if (text === shown.get(key)) continue;
    shown.set(key, text);
    for (const listener of keyListeners) listener(text);
  }
}

function follow(): void {
  if (following) return;
  following = true;
  snippetContents.onChange(notifyChanged);
  loadingSnippetIds.subscribe(() => notifyChanged());
}

/** The text a card shows for a snippet key: undefined while it is loading or not loaded yet. */
export function cardText(key: string): Readable<string | undefined> {
  return {
    subscribe(listener) {
      follow();
      let keyListeners = listeners.get(key);
      if (keyListeners === undefined) {
        keyListeners = new Set();
        listeners.set(key, keyListeners);
        shown.set(key, textOf(key));
      }
      keyListeners.add(listener);
      listener(shown.get(key));
      return () => {
        keyListeners.delete(listener);
        if (keyListeners.size > 0) return;
        listeners.delete(key);
        shown.delete(key);
      };
    },
  };
}
