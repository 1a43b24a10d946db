import { get } from "svelte/store";
import { currentStorage } from "../notes/storage.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { currentFolder } from "./stores.ts";

/** A picture of the notes folder held for one image element: its object URL once read, and how to let it go. */
export interface HeldImage {
  url: Promise<string>;
  release(): void;
}

interface Entry {
  url: Promise<string>;
  holders: number;
}

// One object URL per picture of a folder while any card shows it; the last card to let go revokes it.
const held = new Map<FolderHandle, Map<string, Entry>>();

/** Holds the picture at `path` of the open folder; fails for one the backend will not read. */
export function holdFolderImage(path: string): HeldImage {
  const folder = get(currentFolder);
  if (folder === null) return { url: Promise.reject(new Error("No folder is open")), release: () => undefined };
  let pictures = held.get(folder);
  if (pictures === undefined) held.set(folder, (pictures = new Map()));
  let entry = pictures.get(path);
  if (entry === undefined) {
    const url = currentStorage()
      .readImage(folder, path)
      .then((image) => URL.createObjectURL(image.blob));
    pictures.set(path, (entry = { url, holders: 0 }));
  }
  entry.holders += 1;
  const kept = entry;
  let released = false;
  return {
    url: kept.url,
    release: () => {
      if (released) return;
      released = true;
      kept.holders -= 1;
      if (kept.holders > 0) return;
      // A failed read is forgotten too, so the next card that needs the picture tries again.
      if (pictures.get(path) === kept) pictures.delete(path);
      if (pictures.size === 0) held.delete(folder);
      kept.url.then(URL.revokeObjectURL, () => undefined);
    },
  };
}
