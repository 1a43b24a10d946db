import { addRecentFolder } from "../notes/config/recent_folders.ts";
import { saveFolderHandle } from "../notes/folder_handles.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { currentStorage, selectStorageFolder } from "../notes/storage.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { openFolder, showFolder, startIndexing } from "./folder_operations.ts";

/** Who asks for a new folder: the welcome dialog shows failures, the left panel's menu only logs them. */
export type PickForm = "welcome" | "panel";

/** Lets the user choose a notes folder and opens it; the welcome form rejects with the failure for its dialog. */
export async function pickNewFolder(form: PickForm = "panel"): Promise<void> {
  if (form === "welcome") return pickForWelcomeDialog();
  try {
    const folder = await selectStorageFolder();
    if (folder === null) return;
    const name = currentStorage().getFolderName(folder);
    await openFolder(folder, name, await recentFolderPath(folder, name));
  } catch (error) {
    console.error("[App] Failed to open folder:", error);
  }
}

// Lists and records the folder before any store changes, so a failure leaves the dialog as it was.
async function pickForWelcomeDialog(): Promise<void> {
  const folder = await selectStorageFolder();
  if (folder === null) return;
  const name = currentStorage().getFolderName(folder);
  const listing = await new SnippetService(folder).listSnippets();
  await addRecentFolder({ name, path: await recentFolderPath(folder, name), lastOpened: Date.now() });
  showFolder(folder, name, listing);
  startIndexing(folder, listing.records);
}

// A browser's directory handle has no path: it is kept under a pseudo-path that the recent folder records.
async function recentFolderPath(folder: FolderHandle, name: string): Promise<string> {
  if (typeof folder === "string") return folder;
  const path = `fsa:${name}:${Date.now()}`;
  await saveFolderHandle(path, folder);
  return path;
}
