import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Snippet } from "../notes/snippet.ts";
import { getFileMetaByFolder, loadIndexRecord, saveIndexRecord } from "./search_database.ts";
import { emptySearchDatabase } from "./search_database_test_support.ts";
import { SearchIndex } from "./search_index.ts";

const note = (title: string, ts?: number): Snippet =>
  ts === undefined ? { date: "2024-05-01", title } : { date: "2024-05-01", title, ts };

function indexOf(notes: readonly (readonly [string, string])[]): SearchIndex {
  const index = new SearchIndex();
  notes.forEach(([title, body], position) => index.addDocument(note(title, position + 1), body));
  return index;
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("search", () => {
  it.each<{ name: string; notes: [string, string][]; query: string; hits: string[]; ranked?: true }>([
    {
      name: "Note finds note",
      notes: [
        ["A", "a note"],
        ["B", "nothing"],
      ],
      query: "Note",
      hits: ["A"],
    },
    {
      name: "NOTE finds Note",
      notes: [
        ["A", "a Note"],
        ["B", "nothing"],
      ],
      query: "NOTE",
      hits: ["A"],
    },
    {
      name: "note finds notes and notebook by prefix",
      notes: [
        ["A", "notes"],
        ["B", "notebook"],
        ["C", "nothing"],
        ["D", "note"],
      ],
      query: "note",
      hits: ["A", "B", "D"],
    },
    { name: "meetng finds meeting (6 units, distance 1)", notes: [["A", "meeting"]], query: "meetng", hits: ["A"] },
    { name: "plna does not find plan (4 units)", notes: [["A", "plan"]], query: "plna", hits: [] },
    { name: "pln does not find plan (3 units)", notes: [["A", "plan"]], query: "pln", hits: [] },
    { name: "worle finds world (5 units, distance 1)", notes: [["A", "world"]], query: "worle", hits: ["A"] },
    { name: "wordl does not find world (5 units, distance 2)", notes: [["A", "world"]], query: "wordl", hits: [] },
    {
      name: "mxxtings finds meetings (8 units, distance 2)",
      notes: [["A", "meetings"]],
      query: "mxxtings",
      hits: ["A"],
    },
    { name: "mxxxings does not find meetings (distance 3)", notes: [["A", "meetings"]], query: "mxxxings", hits: [] },
    {
      name: "weekly plan needs both words, in either field",
      notes: [
        ["A", "weekly plan"],
        ["B", "weekly review"],
        ["C", "the plan"],
        ["weekly", "the plan"],
      ],
      query: "weekly plan",
      hits: ["A", "weekly"],
    },
    {
      name: "a title match ranks above a body match",
      notes: [
        ["beta", "alpha"],
        ["alpha", "beta"],
      ],
      query: "alpha",
      hits: ["alpha", "beta"],
      ranked: true,
    },
    { name: "foo_bar is indexed as foo and bar", notes: [["A", "foo_bar"]], query: "bar", hits: ["A"] },
    {
      name: "foo_bar queries foo and bar",
      notes: [
        ["A", "foo_bar"],
        ["B", "foo baz"],
      ],
      query: "foo_bar",
      hits: ["A"],
    },
    { name: "a+b is one term", notes: [["A", "a+b"]], query: "b", hits: [] },
    { name: "a+b finds a+b", notes: [["A", "a+b"]], query: "a+b", hits: ["A"] },
    { name: "E=MC2 is one term", notes: [["A", "E=MC2"]], query: "mc2", hits: [] },
    { name: "e=mc2 finds E=MC2", notes: [["A", "E=MC2"]], query: "e=mc2", hits: ["A"] },
    { name: "grave accents stay in the term", notes: [["A", "run `code` now"]], query: "code", hits: [] },
    { name: "a term with its grave accents", notes: [["A", "run `code` now"]], query: "`code`", hits: ["A"] },
    {
      name: "hyphen, apostrophe and Unicode spaces separate",
      notes: [["A", "well-known don't\u00a0stop\u3000here\r\nend"]],
      query: "known t stop here end",
      hits: ["A"],
    },
    { name: "Unicode lower-casing", notes: [["ÉCOLE", ""]], query: "école", hits: ["ÉCOLE"] },
    { name: "a punctuation-only query", notes: [["A", "?! ..."]], query: "?! ...", hits: [] },
    { name: "a white-space-only query", notes: [["A", "a"]], query: " \u3000\n", hits: [] },
    { name: "an empty index", notes: [], query: "anything", hits: [] },
  ])("$name", ({ notes, query, hits, ranked }) => {
    const titles = indexOf(notes)
      .search(query)
      .map((hit) => hit.title);
    expect(ranked ? titles : titles.sort()).toEqual(hits);
  });

  // The spaces and the line ends separate terms in texts and in queries; tab and the other control characters join.
  it.each<{ name: string; space: string; separates: boolean }>([
    { name: "line feed", space: "\n", separates: true },
    { name: "carriage return", space: "\r", separates: true },
    { name: "no-break space", space: "\u00a0", separates: true },
    { name: "ogham space mark", space: "\u1680", separates: true },
    { name: "en quad", space: "\u2000", separates: true },
    { name: "hair space", space: "\u200a", separates: true },
    { name: "line separator", space: "\u2028", separates: true },
    { name: "narrow no-break space", space: "\u202f", separates: true },
    { name: "ideographic space", space: "\u3000", separates: true },
    { name: "tab", space: "\t", separates: false },
    { name: "line tabulation", space: "\u000b", separates: false },
    { name: "form feed", space: "\f", separates: false },
    { name: "next line", space: "\u0085", separates: false },
  ])("a $name separates terms: $separates", ({ space, separates }) => {
    const index = indexOf([
      ["A", `alpha${space}beta`],
      ["B", "alphabeta"],
    ]);
    expect(index.search("beta").map((hit) => hit.title)).toEqual(separates ? ["A"] : []);
    expect(index.search(`alpha${space}beta`)[0]?.title).toBe("A");
    expect(index.search(`beta${space}alpha`).map((hit) => hit.title)).toEqual(separates ? ["A"] : []);
  });

  it("keeps the other control characters and symbols inside terms", () => {
    const index = indexOf([["A", "alpha\u0007beta gamma+delta"]]);
    expect(index.search("beta")).toEqual([]);
    expect(index.search("delta")).toEqual([]);
    expect(index.search("alpha\u0007beta gamma+delta").map((hit) => hit.title)).toEqual(["A"]);
  });

  it("replaces the document of a snippet indexed again", () => {
    const index = new SearchIndex();
    index.addDocument(note("Plan", 1), "first words");
    index.addDocument(note("Plan", 2), "second words");
    expect(index.search("first")).toEqual([]);
    expect(index.search("words")).toEqual([{ date: "2024-05-01", title: "Plan", ts: 2 }]);
  });

  it("gives the ts stored at indexing time, 0 for a record without one", () => {
    const index = new SearchIndex();
    index.addDocument(note("Plan"), "text");
    expect(index.search("text")).toEqual([{ date: "2024-05-01", title: "Plan", ts: 0 }]);
  });

  it("removes a document at once, whatever ts the record holds", () => {
    const index = indexOf([
      ["Plan", "text"],
      ["Other", "text"],
    ]);
    index.removeDocument({ date: "2024-05-01", title: "Plan", ts: 999 });
    expect(index.search("text").map((hit) => hit.title)).toEqual(["Other"]);
  });

  it("schedules no save when removing a snippet it does not hold", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const index = new SearchIndex();
    index.removeDocument(note("Never indexed"));
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("the notes linking to a file", () => {
  const A = "2024-05-01 A.md";
  const B = "2024-05-01 B.md";
  const linking = (index: SearchIndex, name: string) => index.linkingTo(name).sort();

  it("follows every add, replace and remove, and survives the cache's round trip", () => {
    const index = indexOf([
      ["One", `[a](2024-05-01%20A.md) [b](<${B}>)`],
      ["Two", "[a](./2024-05-01%20A.md#x) `[b](2024-05-01%20B.md)`"],
      ["Three", "no links"],
    ]);
    expect([linking(index, A), linking(index, B)]).toEqual([["2024-05-01|One", "2024-05-01|Two"], ["2024-05-01|One"]]);
    index.addDocument(note("One", 9), "[b](2024-05-01%20B.md)");
    index.removeDocument(note("Two"));
    index.addDocument(note("Three", 9), "[a](2024-05-01%20A.md)");
    expect([linking(index, A), linking(index, B)]).toEqual([["2024-05-01|Three"], ["2024-05-01|One"]]);
    const imported = new SearchIndex();
    expect(imported.importIndex(index.exportIndex())).toBe(true);
    expect([linking(imported, A), linking(imported, B)]).toEqual([["2024-05-01|Three"], ["2024-05-01|One"]]);
    imported.clear();
    expect(linking(imported, A)).toEqual([]);
  });

  it("applies again the links that changed while the cached index loaded", async () => {
    await emptySearchDatabase();
    await saveIndexRecord("Notes", indexOf([["Old", "[a](2024-05-01%20A.md)"]]).exportIndex());
    const index = new SearchIndex();
    const loading = index.loadFromIndexedDB("Notes");
    index.addDocument(note("Fresh", 1), "[a](2024-05-01%20A.md)");
    index.addDocument(note("Old", 2), "[b](2024-05-01%20B.md)");
    expect(await loading).toBe(true);
    expect([linking(index, A), linking(index, B)]).toEqual([["2024-05-01|Fresh"], ["2024-05-01|Old"]]);
    index.clear();
  });
});

describe("export and import", () => {
  const queries = ["plan", "pla", "meetng", "weekly plan", "notes", "x"];

  it("answers every query with the same hits and scores after a round trip", () => {
    const exported = indexOf([
      ["Weekly plan", "plan the meeting\nnotes"],
      ["Plans", "weekly meeting, weekly notes"],
      ["Gone", "plan plan plan"],
      ["Replaced", "meeting"],
      ["x", "planet notebook"],
    ]);
    exported.removeDocument(note("Gone"));
    exported.addDocument(note("Replaced", 9), "meeting plan weekly");
    const imported = new SearchIndex();
    expect(imported.importIndex(exported.exportIndex())).toBe(true);
    for (const query of queries) expect(imported.rank(query), query).toEqual(exported.rank(query));
  });

  it.each([
    { name: "text that is not JSON", text: "{not json" },
    { name: "an unknown format version", text: JSON.stringify({ version: 5 }) },
    {
      name: "the format without the notes' links (version 5)",
      text: JSON.stringify({ ...JSON.parse(indexOf([["Plan", "text"]]).exportIndex()), version: 5, links: undefined }),
    },
    {
      name: "damaged links",
      text: JSON.stringify({ ...JSON.parse(indexOf([["Plan", "text"]]).exportIndex()), links: [["a|b", [1]]] }),
    },
    {
      name: "the format cached as text (version 3)",
      text: JSON.stringify({ ...JSON.parse(indexOf([["Plan", "text"]]).exportIndex()), version: 3 }),
    },
    {
      name: "the format whose terms a tab could not join (version 4)",
      text: JSON.stringify({ ...JSON.parse(indexOf([["Plan", "text"]]).exportIndex()), version: 4 }),
    },
    {
      name: "the format whose terms a tab could join (version 2)",
      text: JSON.stringify({ ...JSON.parse(indexOf([["Plan", "text"]]).exportIndex()), version: 2 }),
    },
    {
      name: "the former format (version 1)",
      text: JSON.stringify({
        version: 1,
        engine: {
          documentCount: 0,
          nextId: 0,
          documentIds: {},
          fieldIds: {},
          fieldLength: {},
          averageFieldLength: [],
          storedFields: {},
          dirtCount: 0,
          index: [],
          serializationVersion: 2,
        },
      }),
    },
    { name: "no format version", text: JSON.stringify({ documentCount: 0 }) },
  ])("logs and leaves an empty index on $name", ({ text }) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const index = indexOf([["Plan", "text"]]);
    expect(index.importIndex(text)).toBe(false);
    expect(error).toHaveBeenCalledWith("Failed to import search index:", expect.anything());
    expect(index.search("text")).toEqual([]);
  });
});

describe("cache", () => {
  beforeEach(emptySearchDatabase);

  function cachedIndex(notes: readonly (readonly [string, string])[]): string {
    return indexOf(notes).exportIndex();
  }

  it("writes a file record per document added while bound, with the current time for a record without ts", async () => {
    const index = new SearchIndex();
    index.addDocument(note("Unbound", 5), "text");
    index.setFolderId("Notes");
    const before = Date.now();
    index.addDocument(note("Plan", 42), "text");
    index.addDocument(note("No time"), "text");
    await vi.waitFor(async () => expect((await getFileMetaByFolder("Notes")).size).toBe(2));
    const records = await getFileMetaByFolder("Notes");
    expect(records.get("2024-05-01|Plan")).toEqual({
      id: "2024-05-01|Plan",
      date: "2024-05-01",
      title: "Plan",
      ts: 42,
      indexed: true,
      folderId: "Notes",
    });
    expect(records.get("2024-05-01|No time")?.ts).toBeGreaterThanOrEqual(before);
    expect(await index.getStoredFileMeta("Notes")).toEqual(
      new Map([
        ["2024-05-01|Plan", { ts: 42, indexed: true }],
        ["2024-05-01|No time", { ts: records.get("2024-05-01|No time")?.ts, indexed: true }],
      ]),
    );
    index.clear();
  });

  it("saves the whole index 1000 ms after the last change", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const index = new SearchIndex();
    index.setFolderId("Notes");
    index.addDocument(note("Plan", 1), "weekly plan");
    await vi.advanceTimersByTimeAsync(600);
    index.addDocument(note("Other", 2), "other");
    await vi.advanceTimersByTimeAsync(999);
    expect(await loadIndexRecord("Notes")).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(async () => expect(await loadIndexRecord("Notes")).not.toBeNull());
    const restored = new SearchIndex();
    restored.importIndex((await loadIndexRecord("Notes")) ?? "");
    expect(restored.search("plan").map((hit) => hit.title)).toEqual(["Plan"]);
    expect(restored.search("other").map((hit) => hit.title)).toEqual(["Other"]);
  });

  describe("the timer's save, exported in slices with the page's tasks between them", () => {
    // Tasks of the page, enough for a small index's sliced save to end.
    async function tasksPass(): Promise<void> {
      for (let i = 0; i < 50; i++) await new Promise((resolve) => setImmediate(resolve));
    }

    it("writes exactly what exportIndex gives, the links with the documents", async () => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      const index = indexOf([
        ["Plan", "weekly plan [retro](2024-05-01%20Retro.md)"],
        ["Retro", "went well"],
      ]);
      index.setFolderId("Notes");
      index.addDocument(note("Other", 3), "other");
      await vi.advanceTimersByTimeAsync(1000);
      await vi.waitFor(async () => expect(await loadIndexRecord("Notes")).toBe(index.exportIndex()));
      index.clear();
    });

    it.each([
      { name: "a document added", change: (index: SearchIndex) => index.addDocument(note("New", 9), "new words") },
      { name: "a document removed", change: (index: SearchIndex) => index.removeDocument(note("Plan")) },
    ])("writes nothing when $name while it exports; the save that change asks for writes it", async ({ change }) => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      const index = indexOf([["Plan", "weekly plan"]]);
      index.setFolderId("Notes");
      index.addDocument(note("Other", 2), "other");
      await vi.advanceTimersByTimeAsync(1000);
      change(index);
      await tasksPass();
      expect(await loadIndexRecord("Notes")).toBeNull();
      await vi.advanceTimersByTimeAsync(1000);
      await vi.waitFor(async () => expect(await loadIndexRecord("Notes")).toBe(index.exportIndex()));
      index.clear();
    });

    it("is still written when a note the index does not hold is removed meanwhile, which changes nothing", async () => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      const index = indexOf([["Plan", "weekly plan"]]);
      index.setFolderId("Notes");
      index.addDocument(note("Other", 2), "other");
      await vi.advanceTimersByTimeAsync(1000);
      index.removeDocument(note("Absent"));
      await vi.waitFor(async () => expect(await loadIndexRecord("Notes")).toBe(index.exportIndex()));
      expect(vi.getTimerCount()).toBe(0);
      index.clear();
    });

    it("is written at once by a flush, and no later end of the sliced one writes over it", async () => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      const index = indexOf([["Plan", "weekly plan"]]);
      index.setFolderId("Notes");
      index.addDocument(note("Other", 2), "other");
      await vi.advanceTimersByTimeAsync(1000);
      const left = index.exportIndex();
      await index.leaveFolder();
      expect(await loadIndexRecord("Notes")).toBe(left);
      await tasksPass();
      expect(await loadIndexRecord("Notes")).toBe(left);
    });
  });

  it("writes a pending save at once when flushed, leaving none pending", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const index = new SearchIndex();
    index.setFolderId("Notes");
    index.addDocument(note("Plan", 1), "weekly plan");
    await index.flushSave();
    expect(await loadIndexRecord("Notes")).toBe(index.exportIndex());
    expect(vi.getTimerCount()).toBe(0);
    index.clear();
  });

  it("once unbound, writes neither the pending save nor file records, and still answers searches", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const index = new SearchIndex();
    index.setFolderId("Notes");
    index.addDocument(note("Plan", 1), "weekly plan");
    await expect.poll(async () => (await getFileMetaByFolder("Notes")).size).toBe(1);
    index.unbind();
    index.addDocument(note("Other", 2), "other");
    await index.flushSave();
    await vi.advanceTimersByTimeAsync(2000);
    expect(await loadIndexRecord("Notes")).toBeNull();
    expect([...(await getFileMetaByFolder("Notes")).keys()]).toEqual(["2024-05-01|Plan"]);
    expect(index.search("plan").map((hit) => hit.title)).toEqual(["Plan"]);
    expect(index.search("other").map((hit) => hit.title)).toEqual(["Other"]);
  });

  it("writes nothing while unbound", async () => {
    const index = indexOf([["Plan", "text"]]);
    await index.saveToIndexedDB();
    expect(await loadIndexRecord("")).toBeNull();
    index.clear();
  });

  it("never writes a save scheduled before clear() under the next folder's id", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const index = new SearchIndex();
    index.setFolderId("Old");
    index.addDocument(note("Plan", 1), "text");
    index.clear();
    index.setFolderId("New");
    await vi.advanceTimersByTimeAsync(2000);
    expect(await loadIndexRecord("New")).toBeNull();
    expect(await loadIndexRecord("Old")).toBeNull();
    expect(index.folderId).toBe("New");
  });

  it.each<{ name: string; stored: string | null; loaded: boolean; hits: string[]; logged?: string }>([
    { name: "no record", stored: null, loaded: false, hits: [] },
    { name: "a cached index", stored: "index", loaded: true, hits: ["Plan"] },
    {
      name: "a record that cannot be imported",
      stored: "{broken",
      loaded: true,
      hits: [],
      logged: "Failed to import search index:",
    },
  ])("binds and loads the folder with $name", async ({ stored, loaded, hits, logged }) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    if (stored !== null) await saveIndexRecord("Notes", stored === "index" ? cachedIndex([["Plan", "text"]]) : stored);
    const index = indexOf([["Unsaved", "text"]]);
    index.clear();
    expect(await index.loadFromIndexedDB("Notes")).toBe(loaded);
    expect(index.folderId).toBe("Notes");
    expect(index.search("text").map((hit) => hit.title)).toEqual(hits);
    if (logged) expect(error).toHaveBeenCalledWith(logged, expect.anything());
    else expect(error).not.toHaveBeenCalled();
    index.clear();
  });

  it("applies again what changed while the cached index loaded, and saves nothing partial meanwhile", async () => {
    const cached = cachedIndex([
      ["Edited", "cached"],
      ["Deleted", "cached"],
      ["Kept", "cached"],
    ]);
    await saveIndexRecord("Notes", cached);
    const index = new SearchIndex();
    const loading = index.loadFromIndexedDB("Notes");
    index.addDocument(note("Fresh", 1), "fresh");
    index.addDocument(note("Edited", 2), "edited");
    index.removeDocument(note("Deleted"));
    index.addDocument(note("Brief", 3), "brief");
    index.removeDocument(note("Brief"));
    await index.saveToIndexedDB();
    expect(await loading).toBe(true);
    expect(await loadIndexRecord("Notes")).toBe(cached);
    expect(index.search("cached").map((hit) => hit.title)).toEqual(["Kept"]);
    expect(index.search("fresh edited brief")).toEqual([]);
    expect(index.search("fresh").map((hit) => hit.title)).toEqual(["Fresh"]);
    expect(index.search("edited").map((hit) => hit.title)).toEqual(["Edited"]);
    expect(index.search("brief")).toEqual([]);
    index.clear();
  });

  it("imports nothing when clear() overtakes the load", async () => {
    await saveIndexRecord("Old", cachedIndex([["Plan", "text"]]));
    const index = new SearchIndex();
    const loading = index.loadFromIndexedDB("Old");
    index.clear();
    expect(await loading).toBe(false);
    expect(index.folderId).toBe("");
    expect(index.search("text")).toEqual([]);
  });
});
