import { derived, writable, type Readable } from "svelte/store";
import { compareDisplayOrder, type Snippet } from "../notes/snippet.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { searchQuery, searchResults } from "../search/search_stores.ts";
import { contentsStore } from "./contents_store.ts";

// Svelte's writable already follows our notify rule: an equal text, number or yes/no is no change,
// while a list, map, set or record notifies on every setting, also when set again after a change in place.

export { indexingProgress, searchQuery, searchResults, type IndexingProgress } from "../search/search_stores.ts";
export { editorHeight, editorWidth, leftPanelWidth } from "../notes/config/layout_sizes.ts";

/** The open conflict question: a change on disk that met unsaved edits of the same snippet. */
export interface ConflictState {
  show: boolean;
  sid: Snippet | null;
  diskContent: string;
  localContent: string;
  filename: string;
}

/** The conflict store's value while no question is shown. */
export function hiddenConflict(): ConflictState {
  return { show: false, sid: null, diskContent: "", localContent: "", filename: "" };
}

/** The open notes folder, or null. */
export const currentFolder = writable<FolderHandle | null>(null);
/** The open folder's display name. */
export const folderName = writable("");
/** Every snippet of the open folder, in listing order, later arrivals appended. */
export const snippetList = writable<Snippet[]>([]);
/** The texts read or written so far in the open folder, by snippet key; changed in place, entry by entry. */
export const snippetContents = contentsStore();
/** Keys whose file the content panel is reading. */
export const loadingSnippetIds = writable<Set<string>>(new Set());
/** The highlighted snippet in the list and the feed. */
export const selectedSnippetId = writable<Snippet | null>(null);
/** The snippet open in the floating editor; null while the editor is closed. */
export const editingSnippetId = writable<Snippet | null>(null);
/** The editor's current text. */
export const editorContent = writable("");
/** Whether the editor holds changes not yet written. */
export const isDirty = writable(false);
/** Why the editor must not write the edited snippet's text back: its file is not valid UTF-8, or may not be written. */
export type ReadOnlyReason = "not-utf8" | "not-writable";

/** Why the edited snippet opens read-only, or null while it may be edited. */
export const editorReadOnly = writable<ReadOnlyReason | null>(null);

/** Why a read of a file may not be edited, or null. */
export function readOnlyReason(read: { exact: boolean; writable?: false }): ReadOnlyReason | null {
  if (!read.exact) return "not-utf8";
  return read.writable === false ? "not-writable" : null;
}
/** Why the edited snippet's last save failed, or null; the editor shows it until a save succeeds. */
export const saveFailure = writable<string | null>(null);
/** The notes whose links a rename could not carry along (they changed on disk meanwhile), or null. */
export const linkNotice = writable<string | null>(null);
/** The open conflict question, hidden while none waits. */
export const conflictStore = writable<ConflictState>(hiddenConflict());
/** Set from start-up until the start-up flow has ended, successfully or not. */
export const isLoading = writable(true);

// Sorted when the folder's list changes, not on every keystroke.
const sortedSnippets = derived(snippetList, (list) => [...list].sort(compareDisplayOrder));

/**
 * What the list and the feed show: the search hits while a query has results, else the folder in display order.
 * A keystroke sets the hits and the query one after the other; the views rebuild once, for the list that
 * changed, and again only when the same list is set again after a change in place.
 */
export const displayedList = derived<[Readable<Snippet[]>, Readable<Snippet[] | null>, Readable<string>], Snippet[]>(
  [sortedSnippets, searchResults, searchQuery],
  (() => {
    let last: { sorted: Snippet[]; results: Snippet[] | null; query: string; shown: Snippet[] } | null = null;
    return ([sorted, results, query], set) => {
      const shown = query !== "" && results !== null ? results : sorted;
      const setAgain = last !== null && last.sorted === sorted && last.results === results && last.query === query;
      if (last === null || setAgain || shown !== last.shown) set(shown);
      last = { sorted, results, query, shown };
    };
  })(),
);
