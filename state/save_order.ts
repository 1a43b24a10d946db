import { snippetKey, type Snippet } from "../notes/snippet.ts";

// Writes of one file reach it in the order they start (the desktop backend queues them by path), but their
// answers may come after a newer write was already taken in (the close takes its text in before writing).
// The text kept in memory must be the one the file ends with, so an older answer is not taken in.
let started = 0;
const newestTaken = new Map<string, number>();

/** Numbers a write of a snippet's file as it starts; later writes get greater numbers. */
export function startSave(): number {
  started += 1;
  return started;
}

/** Whether the numbered write may be taken into memory: no later write of the snippet's file was. Records it if so. */
export function takeSave(snippet: Snippet, save: number): boolean {
  const key = snippetKey(snippet);
  if ((newestTaken.get(key) ?? 0) > save) return false;
  newestTaken.set(key, save);
  return true;
}
