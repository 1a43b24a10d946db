import { snippetKey, type Snippet } from "../notes/snippet.ts";

/** The latest modification time the application knows of for each snippet's file, by snippet key. */
export const knownModifiedTimes = new Map<string, number>();

/** Starts the known times afresh from a folder's listing; a snippet without a time counts as modified now. */
export function resetKnownModifiedTimes(list: readonly Snippet[]): void {
  knownModifiedTimes.clear();
  const now = Date.now();
  for (const snippet of list) knownModifiedTimes.set(snippetKey(snippet), snippet.ts || now);
}
