import { writeFile } from "node:fs/promises";
import { basename, join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { hostVersion, installFsBridge, type FsBridgeDouble } from "../notes/fs_bridge_test_support.ts";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { getStorage } from "../notes/storage.ts";
import { searchIndex } from "../search/search_index.ts";
import { emptySearchDatabase } from "../search/search_database_test_support.ts";
import { createContentLoader, loadSnippetContent } from "./content_loader.ts";
import { startNotes } from "./note_sequences.ts";
import { currentFolder, loadingSnippetIds, snippetContents } from "./stores.ts";

let host: FsBridgeDouble;

const snippet = (title: string): Snippet => ({ date: "2024-05-01", title, ts: 1 });

async function put(title: string, text: string): Promise<Snippet> {
  await writeFile(join(host.folder, `2024-05-01 ${title}.md`), text);
  return snippet(title);
}

// The titles whose reads the host saw start, in order, and the most that were under way at once.
function readLog(): { order: string[]; mostAtOnce: number } {
  const order: string[] = [];
  let running = 0;
  let mostAtOnce = 0;
  for (const entry of host.timeline) {
    const [phase, cmd, ...path] = entry.split(" ");
    if (cmd !== "fs.read_text_file") continue;
    if (phase === "start") order.push(basename(path.join(" "), ".md").slice("2024-05-01 ".length));
    running += phase === "start" ? 1 : -1;
    mostAtOnce = Math.max(mostAtOnce, running);
  }
  return { order, mostAtOnce };
}

const settledLoads = () => vi.waitFor(() => expect(get(loadingSnippetIds).size).toBe(0));

beforeEach(async () => {
  host = await installFsBridge();
  await getStorage();
  await emptySearchDatabase();
  searchIndex.clear();
  currentFolder.set(host.folder);
  snippetContents.set(new Map());
  loadingSnippetIds.set(new Set());
});

afterEach(async () => {
  currentFolder.set(null);
  await host.remove();
  vi.restoreAllMocks();
});

describe("loadSnippetContent", () => {
  it("stores the text under the snippet's key, indexes it and leaves the loading set", async () => {
    const plan = await put("Plan | draft", "quarterly zebra");
    const seen: boolean[] = [];
    const stop = loadingSnippetIds.subscribe((keys) => seen.push(keys.has(snippetKey(plan))));
    await loadSnippetContent(plan);
    stop();
    expect(get(snippetContents).get("2024-05-01|Plan | draft")).toBe("quarterly zebra");
    expect(searchIndex.search("zebra").map((hit) => hit.title)).toEqual(["Plan | draft"]);
    expect(seen).toEqual([false, true, false]);
  });

  it.each([
    {
      name: "indexes a file changed since it was indexed",
      indexedTs: 1,
      fileTs: 2,
      listed: true,
      found: { zebra: 1, old: 0 },
    },
    {
      name: "leaves the index alone for the version it holds",
      indexedTs: 1,
      fileTs: 1,
      listed: true,
      found: { zebra: 0, old: 1 },
    },
    // A sync client wrote the file after the listing, while the window kept the focus.
    {
      name: "indexes a file changed since it was listed",
      indexedTs: 1,
      fileTs: 1,
      listed: false,
      found: { zebra: 1, old: 0 },
    },
  ])("$name", async ({ indexedTs, fileTs, listed, found }) => {
    const plan = await put("Plan", "zebra");
    const version = listed ? ((await hostVersion(join(host.folder, "2024-05-01 Plan.md"))) ?? "") : "an older version";
    startNotes(host.folder, new Map([[snippetKey(plan), version]]));
    searchIndex.addDocument({ ...plan, ts: indexedTs }, "old words");
    const scheduled = vi.spyOn(searchIndex, "scheduleSave");
    await loadSnippetContent({ ...plan, ts: fileTs });
    expect(get(snippetContents).get(snippetKey(plan))).toBe("zebra");
    expect({ zebra: searchIndex.search("zebra").length, old: searchIndex.search("old").length }).toEqual(found);
    expect(scheduled).toHaveBeenCalledTimes(found.zebra);
  });

  it("stores the error text when the file cannot be read, and queueing does not read it again", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const gone = snippet("Gone");
    await loadSnippetContent(gone);
    const text = get(snippetContents).get(snippetKey(gone)) ?? "";
    expect(text).toMatch(
      /^\[Error loading content: failed to open file at path: .*2024-05-01 Gone\.md with error: .+\]$/,
    );
    expect(error).toHaveBeenCalledWith(
      "[ContentPanel] Failed to load snippet:",
      "2024-05-01",
      "Gone",
      expect.anything(),
    );
    expect(get(loadingSnippetIds).size).toBe(0);

    host.timeline.length = 0;
    createContentLoader().enqueueLoad(gone);
    await settledLoads();
    expect(readLog().order).toEqual([]);
  });

  it("warns and reads nothing while no folder is open", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    currentFolder.set(null);
    await loadSnippetContent(snippet("Plan"));
    expect(warn).toHaveBeenCalledWith("[ContentPanel] No folder set, cannot load snippet");
    expect(host.timeline).toEqual([]);
    expect(get(snippetContents).size).toBe(0);
  });

  it("drops a text read for a folder that was closed meanwhile, leaving the index alone", async () => {
    const plan = await put("Plan", "zebra");
    const release = host.hold("fs.read_text_file");
    const loading = loadSnippetContent(plan);
    await vi.waitFor(() =>
      expect(host.timeline).toContain(`start fs.read_text_file ${join(host.folder, "2024-05-01 Plan.md")}`),
    );
    currentFolder.set("/elsewhere");
    release();
    await loading;
    expect(get(snippetContents).size).toBe(0);
    expect(searchIndex.search("zebra")).toEqual([]);
    expect(get(loadingSnippetIds).size).toBe(0);
  });

  it("never reads a key twice at once", async () => {
    const plan = await put("Plan", "x");
    await Promise.all([loadSnippetContent(plan), loadSnippetContent(plan)]);
    expect(readLog().order).toEqual(["Plan"]);
  });
});

describe("content loader queue", () => {
  it("reads the first 20 in queue order, never more than 3 at a time", async () => {
    const titles = Array.from({ length: 25 }, (_, i) => `Note ${String(i).padStart(2, "0")}`);
    const snippets = await Promise.all(titles.map((title) => put(title, title)));
    createContentLoader().loadInitial(snippets);
    await vi.waitFor(() => expect(get(snippetContents).size).toBe(20));
    await settledLoads();
    expect(readLog()).toEqual({ order: titles.slice(0, 20), mostAtOnce: 3 });
  });

  it("skips what is loaded, loading or already queued", async () => {
    const [a, b, c, d, e] = await Promise.all(["A", "B", "C", "D", "E"].map((title) => put(title, title)));
    snippetContents.set(new Map([[snippetKey(a!), "known"]]));
    const loader = createContentLoader();
    const release = host.hold("fs.read_text_file");
    loader.loadInitial([a!, b!, c!, d!, e!]);
    // B holds the host; C and D run beside it; E waits in the queue and is offered again.
    loader.enqueueLoad(b!);
    loader.enqueueLoad(e!);
    loader.enqueueLoad(e!);
    release();
    await vi.waitFor(() => expect(get(snippetContents).size).toBe(5));
    await settledLoads();
    expect(readLog().order).toEqual(["B", "C", "D", "E"]);
    expect(get(snippetContents).get(snippetKey(a!))).toBe("known");
  });
});
