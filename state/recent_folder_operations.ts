import { get } from "svelte/store";
import type { RecentFolder } from "../notes/config/app_config.ts";
import { getRecentFolders, removeRecentFolder } from "../notes/config/recent_folders.ts";
import { loadFolderHandle } from "../notes/folder_handles.ts";
import { queryFolderPermission, requestFolderPermission } from "../notes/folder_permission.ts";
import { detectPlatform } from "../notes/storage.ts";
import { clearSearchCache } from "../search/search_database.ts";
import { searchIndex } from "../search/search_index.ts";
import { closeFolder, openFolder } from "./folder_operations.ts";
import { folderName } from "./stores.ts";

/** Opens a recent folder, asking the browser again for a kept handle's permission; failures are only logged. */
export async function openRecentFolder(recent: RecentFolder): Promise<void> {
  try {
    if (detectPlatform() !== "web" || !recent.path.startsWith("fsa:")) {
      await openFolder(recent.path, recent.name, recent.path);
      return;
    }
    const handle = await loadFolderHandle(recent.path);
    if (handle === null) {
      console.warn("Could not retrieve folder handle");
      return;
    }
    if ((await queryFolderPermission(handle)) !== "granted" && (await requestFolderPermission(handle)) !== "granted") {
      console.warn("Permission denied");
      return;
    }
    await openFolder(handle, recent.name, recent.path);
  } catch (error) {
    console.error("[App] Failed to open folder:", error);
  }
}

/** Forgets a recent folder and its search cache; when it is the open one, opens the first left by name or closes it. */
export async function dropRecentFolder(recent: RecentFolder): Promise<RecentFolder[]> {
  await removeRecentFolder(recent.name);
  // Neither the running pass nor the pending save may write back the cache about to be deleted.
  if (searchIndex.folderId === recent.name) searchIndex.unbind();
  // The cache is best effort: one that cannot be deleted must not keep the folder in the list.
  await clearSearchCache(recent.name).catch((error: unknown) => console.error("Failed to clear search cache:", error));
  const sorted = (await getRecentFolders()).sort((a, b) => a.name.localeCompare(b.name));
  if (recent.name === get(folderName)) {
    const first = sorted[0];
    if (first) await openRecentFolder(first);
    // A note that could not be written keeps the folder open in the editor, which says why.
    else await closeFolder().catch((error: unknown) => console.error("[App] Failed to close folder:", error));
  }
  return sorted;
}
