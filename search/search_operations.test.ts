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
    { name: "a tab alone ends the search", query: "\t", results: null },
    { name: "a next-line character alone ends the search", query: "\u0085", results: null },
    {
      name: "next line, line tabulation and ideographic space end the search",
      query: "\u0085\u000b\u3000",
      results: null,
    },
    {
      name: "a word between ideographic spaces gives its hits",
      query: "\u3000plan\u3000",
      results: [{ date: "2024-05-01", title: "Plan", ts: 7 }],
    },
    { name: "a word joined to next-line characters is another term", query: "\u0085plan\u0085", results: [] },
    { name: "a punctuation query gives an empty list", query: "?!", results: [] },
    { name: "a word gives its hits", query: "plan", results: [{ date: "2024-05-01", title: "Plan", ts: 7 }] },
  ])("$name", ({ query, results }) => {
    updateSearchIndex({ date: "2024-05-01", title: "Plan", ts: 7 }, "plan ?!");
    searchResults.set([]);
    runSearch(query);
    expect(get(searchResults)).toEqual(results);
  });
});
