import { get } from "svelte/store";
import { afterEach, describe, expect, it } from "vitest";
import { searchIndex } from "./search_index.ts";
import { runSearch, updateSearchIndex } from "./search_operations.ts";
import { searchResults } from "./search_stores.ts";

afterEach(() => searchIndex.clear());

describe("runSearch", () => {
  it.each([
    { name: "an empty query ends the search", query: "", results: null },
    { name: "a white-space query ends the search", query: " \t\n\u00a0", results: null },
    { name: "a punctuation query gives an empty list", query: "?!", results: [] },
    { name: "a word gives its hits", query: "plan", results: [{ date: "2024-05-01", title: "Plan", ts: 7 }] },
  ])("$name", ({ query, results }) => {
    updateSearchIndex({ date: "2024-05-01", title: "Plan", ts: 7 }, "plan ?!");
    searchResults.set([]);
    runSearch(query);
    expect(get(searchResults)).toEqual(results);
  });
});
