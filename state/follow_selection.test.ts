import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFsBridge, type FsBridgeDouble } from "../notes/fs_bridge_test_support.ts";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { getStorage } from "../notes/storage.ts";
import { emptySearchDatabase } from "../search/search_database_test_support.ts";
import { searchIndex } from "../search/search_index.ts";
import { loadSnippetContent } from "./content_loader.ts";
import { scrollToIfNeeded, type FeedView } from "./follow_selection.ts";
import { currentFolder, loadingSnippetIds, snippetContents } from "./stores.ts";

let host: FsBridgeDouble;
const plan: Snippet = { date: "2024-05-01", title: "Plan", ts: 1 };
const budget: Snippet = { date: "2024-05-02", title: "Budget", ts: 2 };

// A feed whose one card is visible or not, or absent; it notes what the follower did and what was loaded when it scrolled.
function feed(card: "visible" | "hidden" | "none"): FeedView & { log: string[] } {
  const log: string[] = [];
  return {
    log,
    settled: async () => {
      log.push("settled");
    },
    cardFullyVisible: () => (card === "none" ? null : card === "visible"),
    scrollCardToTop: async () => {
      log.push(`scroll with ${JSON.stringify(get(snippetContents).get(snippetKey(plan)))}`);
      return card !== "none";
    },
    loadVisible: () => log.push("loadVisible"),
  };
}

beforeEach(async () => {
  host = await installFsBridge();
  await getStorage();
  await emptySearchDatabase();
  searchIndex.clear();
  await writeFile(join(host.folder, "2024-05-01 Plan.md"), "the plan");
  await writeFile(join(host.folder, "2024-05-02 Budget.md"), "the budget");
  currentFolder.set(host.folder);
  snippetContents.set(new Map());
  loadingSnippetIds.set(new Set());
});

afterEach(async () => {
  currentFolder.set(null);
  await host.remove();
});

describe("scrollToIfNeeded", () => {
  it("leaves a wholly visible card where it is and reads nothing", async () => {
    const view = feed("visible");
    await scrollToIfNeeded(plan, view);
    expect(view.log).toEqual(["settled"]);
    expect(host.timeline).toEqual([]);
  });

  it("loads an unloaded snippet before it scrolls, then queues the cards in view", async () => {
    const view = feed("hidden");
    await scrollToIfNeeded(plan, view);
    expect(view.log).toEqual(["settled", "settled", "settled", 'scroll with "the plan"', "loadVisible"]);
  });

  it("waits for a load under way to end before it scrolls", async () => {
    const release = host.hold("fs.read_text_file");
    const loading = loadSnippetContent(plan);
    const view = feed("hidden");
    const following = scrollToIfNeeded(plan, view);
    await vi.waitFor(() => expect(view.log).toEqual(["settled", "settled"]));
    release();
    await Promise.all([loading, following]);
    expect(view.log).toEqual(["settled", "settled", "settled", 'scroll with "the plan"', "loadVisible"]);
    expect(host.timeline.filter((entry) => entry.startsWith("start"))).toHaveLength(1);
  });

  it("still loads a selected snippet that has no card, and scrolls nothing", async () => {
    const view = feed("none");
    await scrollToIfNeeded(plan, view);
    expect(get(snippetContents).get(snippetKey(plan))).toBe("the plan");
    expect(view.log).not.toContain("loadVisible");
  });

  it("scrolls for the latest selection only: an earlier one whose read ends later leaves the feed where it is", async () => {
    const release = host.hold("fs.read_text_file", "Plan");
    const scrolled: string[] = [];
    const view: FeedView = {
      settled: async () => undefined,
      cardFullyVisible: () => false,
      scrollCardToTop: async (snippet) => {
        scrolled.push(snippet.title);
        return true;
      },
      loadVisible: () => undefined,
    };
    const first = scrollToIfNeeded(plan, view);
    await vi.waitFor(() => expect(host.timeline.some((entry) => entry.includes("Plan"))).toBe(true));
    await scrollToIfNeeded(budget, view);
    release();
    await first;
    expect(scrolled).toEqual(["Budget"]);
    // The earlier snippet's text is read all the same.
    expect(get(snippetContents).get(snippetKey(plan))).toBe("the plan");
  });
});
