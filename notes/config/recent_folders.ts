import type { RecentFolder } from "./app_config.ts";
import { queueConfigWrite } from "./config_queue.ts";
import { getConfig } from "./get_config.ts";

const MOST_RECENT = 10;

/** Puts a just-opened folder at the head of the recent folders, in place of any of its name, and makes it the last folder. */
export function addRecentFolder(folder: RecentFolder): Promise<void> {
  return queueConfigWrite(async () => {
    const config = await getConfig();
    const others = wellFormed(await config.get("recentFolders")).filter((entry) => entry.name !== folder.name);
    await config.set("recentFolders", [folder, ...others].slice(0, MOST_RECENT));
    await config.set("lastFolderPath", folder.path);
  });
}

/** The recent folders, most recent first, one per name; a list that held more is written back shorter. */
export function getRecentFolders(): Promise<RecentFolder[]> {
  return queueConfigWrite(async () => {
    const config = await getConfig();
    const stored = await config.get("recentFolders");
    const names = new Set<string>();
    const kept = wellFormed(stored).filter((entry) => !names.has(entry.name) && names.add(entry.name));
    if (Array.isArray(stored) && kept.length < stored.length) await config.set("recentFolders", kept);
    return kept;
  });
}

/** Removes the recent folders of `name`; the last folder stays as it was. */
export function removeRecentFolder(name: string): Promise<void> {
  return queueConfigWrite(async () => {
    const config = await getConfig();
    const kept = wellFormed(await config.get("recentFolders")).filter((entry) => entry.name !== name);
    await config.set("recentFolders", kept);
  });
}

// A hand-edited or damaged file may hold anything; entries that are not recent folders are dropped.
function wellFormed(stored: unknown): RecentFolder[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (entry: unknown): entry is RecentFolder =>
      typeof entry === "object" &&
      entry !== null &&
      typeof (entry as RecentFolder).name === "string" &&
      typeof (entry as RecentFolder).path === "string" &&
      typeof (entry as RecentFolder).lastOpened === "number",
  );
}
