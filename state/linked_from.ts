import { derived, get, type Readable } from "svelte/store";
import { compareDisplayOrder, snippetFileName, snippetKey, type Snippet } from "../notes/snippet.ts";
import { searchIndex } from "../search/search_index.ts";
import { linkIndexChanges } from "../search/search_stores.ts";
import { snippetList } from "./stores.ts";

/** The other notes of the folder whose text links to the note, newest first; from the link index, reading no file. */
export function linkedFrom(note: Snippet): Snippet[] {
  const keys = new Set(searchIndex.linkingTo(snippetFileName(note)));
  keys.delete(snippetKey(note));
  if (keys.size === 0) return [];
  return get(snippetList)
    .filter((record) => keys.has(snippetKey(record)))
    .sort(compareDisplayOrder);
}

/** `linkedFrom` of the note, again after every change of the folder's list or of its links: saves, renames, deletes. */
export function linkedFromStore(note: Snippet): Readable<Snippet[]> {
  return derived([snippetList, linkIndexChanges], () => linkedFrom(note), linkedFrom(note));
}
