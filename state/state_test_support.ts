import { mkdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { expect, vi, type MockInstance } from "vitest";
import { installFsBridge, type FsBridgeDouble } from "../notes/fs_bridge_test_support.ts";
import { snippetKey } from "../notes/snippet.ts";
import type { SnippetService } from "../notes/snippet_service.ts";
import type { SearchIndex } from "../search/search_index.ts";
import { emptySearchDatabase } from "../search/search_database_test_support.ts";

/** One fresh run of the interface on the desktop: its state layer, the host over a temp folder, and the console. */
export interface StateRun {
  state: typeof import("./index.ts");
  searchIndex: SearchIndex;
  host: FsBridgeDouble;
  /** The settings store "config.json" as the host holds it. */
  settings: Record<string, unknown>;
  log: MockInstance<typeof console.log>;
  warn: MockInstance<typeof console.warn>;
  error: MockInstance<typeof console.error>;
  /** The snippet service of this run's modules on a folder. */
  service(folder: string): SnippetService;
  /** Makes a notes folder of that name in the temp folder and gives its path. */
  folder(name: string): Promise<string>;
  end(): Promise<void>;
}

/** Starts a run with freshly loaded modules, the storage backend chosen and the given settings stored. */
export async function startRun(settings: Record<string, unknown> = {}): Promise<StateRun> {
  vi.resetModules();
  const host = await installFsBridge();
  serveSettings(host, settings);
  await emptySearchDatabase();
  const log = vi.spyOn(console, "log").mockImplementation(() => {});
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  const error = vi.spyOn(console, "error").mockImplementation(() => {});
  const state = await import("./index.ts");
  const { searchIndex } = await import("../search/search_index.ts");
  const { SnippetService } = await import("../notes/snippet_service.ts");
  await (await import("../notes/storage.ts")).getStorage();
  return {
    state,
    searchIndex,
    host,
    settings,
    log,
    warn,
    error,
    service: (folder) => new SnippetService(folder),
    async folder(name) {
      const path = join(host.folder, name);
      await mkdir(path, { recursive: true });
      return path;
    },
    async end() {
      // Stops the indexing pass before its folder goes away.
      searchIndex.clear();
      await new Promise((resolve) => setTimeout(resolve, 0));
      vi.restoreAllMocks();
      await host.remove();
    },
  };
}

/** Writes a snippet file; with `mtime` (seconds since the epoch) its modification time too. */
export async function writeNote(folder: string, name: string, text: string, mtime?: number): Promise<void> {
  const path = join(folder, name);
  await writeFile(path, text);
  if (mtime !== undefined) await utimes(path, mtime, mtime);
}

// The host's settings store for "config.json", kept in `file`.
function serveSettings(host: FsBridgeDouble, file: Record<string, unknown>): void {
  host.answer("store.load", async () => 1);
  host.answer("store.get", async ({ key }) => (String(key) in file ? [file[String(key)], true] : [null, false]));
  host.answer("store.set", async ({ key, value }) => {
    file[String(key)] = value;
    return null;
  });
  host.answer("store.save", async () => null);
}

/**
 * Waits for the open folder's indexing pass to end: it counts every listed note, and the index holds those notes
 * alone. The count alone may still be the one an earlier pass left, with the same number of notes.
 */
export async function indexingDone(run: StateRun): Promise<void> {
  await vi.waitFor(() => {
    const listed = get(run.state.snippetList).map(snippetKey);
    expect(get(run.state.indexingProgress)).toEqual({
      total: listed.length,
      indexed: listed.length,
      isIndexing: false,
    });
    expect([...run.searchIndex.documentIds()].sort()).toEqual(listed.sort());
  });
}
