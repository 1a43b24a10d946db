import { getConfig } from "../notes/config/get_config.ts";
import { getLastFolderPath, getLeftPanelWidth } from "../notes/config/config_settings.ts";
import { getRecentFolders } from "../notes/config/recent_folders.ts";
import { loadFolderHandle } from "../notes/folder_handles.ts";
import { queryFolderPermission } from "../notes/folder_permission.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { detectPlatform, isStorageSupported } from "../notes/storage.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { readFolderCache } from "../search/index_folder.ts";
import { startIndexing } from "./folder_operations.ts";
import { resetKnownModifiedTimes } from "./known_modified_times.ts";
import { startNotes } from "./note_sequences.ts";
import { currentFolder, folderName, isLoading, leftPanelWidth, snippetList } from "./stores.ts";

const PANEL_WIDTH = { min: 250, max: 600 };

/** The start-up flow: applies the stored panel width and reopens the last folder when it is still reachable. */
export async function autoLoadLastFolder(): Promise<void> {
  isLoading.set(true);
  try {
    if (!(await isStorageSupported())) return;
    await getConfig();
    const width = await getLeftPanelWidth();
    // A hand-edited configuration may hold any number; the panel keeps to the divider's limits.
    if (width !== 0) leftPanelWidth.set(Math.min(PANEL_WIDTH.max, Math.max(PANEL_WIDTH.min, Math.round(width))));
    const path = await getLastFolderPath();
    if (!path) return;
    const last = await reachableFolder(path);
    if (last === null) return;
    // The search cache is read while the folder is listed.
    const cache = readFolderCache(last.folder);
    const { records, versions } = await new SnippetService(last.folder).listSnippets();
    startNotes(last.folder, versions);
    currentFolder.set(last.folder);
    folderName.set(last.name);
    snippetList.set(records);
    resetKnownModifiedTimes(records);
    startIndexing(last.folder, records, cache);
  } catch (error) {
    console.warn("[App] Failed to auto-load last folder:", error);
  } finally {
    isLoading.set(false);
  }
}

// The last folder with its display name, or null when a browser cannot reach it without asking.
async function reachableFolder(path: string): Promise<{ folder: FolderHandle; name: string } | null> {
  if (detectPlatform() !== "web") return { folder: path, name: await nameOfPath(path) };
  if (!path.startsWith("fsa:")) return null;
  const handle = await loadFolderHandle(path);
  if (handle === null || (await queryFolderPermission(handle)) !== "granted") return null;
  return { folder: handle, name: handle.name };
}

async function nameOfPath(path: string): Promise<string> {
  const recent = (await getRecentFolders()).find((folder) => folder.path === path);
  return recent?.name ?? (path.split("/").pop() || path);
}
