import { get, type Writable } from "svelte/store";
import { describe, expect, it } from "vitest";
import type { Snippet } from "../notes/snippet.ts";
import {
  displayedList,
  folderName,
  isDirty,
  leftPanelWidth,
  searchQuery,
  searchResults,
  snippetContents,
  snippetList,
} from "./stores.ts";

// How often a store's observers hear of `set` called with the value it already holds.
function notificationsOfSettingAgain<T>(store: Writable<T>, value: T, change: (value: T) => void = () => {}): number {
  store.set(value);
  let heard = -1; // the call on subscribing
  const stop = store.subscribe(() => (heard += 1));
  change(value);
  store.set(value);
  stop();
  return heard;
}

describe("store notifications", () => {
  it.each<{ name: string; count: () => number; heard: number }>([
    { name: "a text set to its own value", count: () => notificationsOfSettingAgain(folderName, "Notes"), heard: 0 },
    { name: "a yes/no set to its own value", count: () => notificationsOfSettingAgain(isDirty, true), heard: 0 },
    { name: "a number set to its own value", count: () => notificationsOfSettingAgain(leftPanelWidth, 320), heard: 0 },
    {
      name: "a list set again after a change in place",
      count: () =>
        notificationsOfSettingAgain(snippetList, [], (list) => list.push({ date: "2024-05-01", title: "A" })),
      heard: 1,
    },
    { name: "a map set again", count: () => notificationsOfSettingAgain(snippetContents, new Map()), heard: 1 },
  ])("$name notifies $heard time(s)", ({ count, heard }) => {
    expect(count()).toBe(heard);
  });
});

describe("displayedList", () => {
  const older: Snippet = { date: "2024-05-01", title: "Older", ts: 2 };
  const newer: Snippet = { date: "2024-05-02", title: "Newer", ts: 1 };
  const sameDayLater: Snippet = { date: "2024-05-01", title: "Later", ts: 3 };

  it.each<{ name: string; query: string; results: Snippet[] | null; shown: Snippet[] }>([
    { name: "no query", query: "", results: [older], shown: [newer, sameDayLater, older] },
    { name: "a query without results yet", query: "plan", results: null, shown: [newer, sameDayLater, older] },
    { name: "a query with no hits", query: "plan", results: [], shown: [] },
    { name: "a query with hits, in their order", query: "plan", results: [older, newer], shown: [older, newer] },
  ])("shows $name", ({ query, results, shown }) => {
    snippetList.set([older, newer, sameDayLater]);
    searchQuery.set(query);
    searchResults.set(results);
    expect(get(displayedList)).toEqual(shown);
    expect(get(snippetList)).toEqual([older, newer, sameDayLater]);
  });

  it.each<{ name: string; query: string; results: Snippet[] | null; change: () => void; heard: number }>([
    {
      name: "the first key: hits, then the query",
      query: "",
      results: null,
      change: () => (searchResults.set([older]), searchQuery.set("o")),
      heard: 1,
    },
    {
      name: "the next key: other hits, then the query",
      query: "o",
      results: [older],
      change: () => (searchResults.set([newer]), searchQuery.set("n")),
      heard: 1,
    },
    {
      name: "a query typed over the hits it has",
      query: "o",
      results: [older],
      change: () => searchQuery.set("ol"),
      heard: 0,
    },
    {
      name: "the hits set again after a change in place",
      query: "o",
      results: [older],
      change: () => searchResults.update((hits) => (hits?.push(newer), hits)),
      heard: 1,
    },
    {
      name: "the query emptied",
      query: "o",
      results: [older],
      change: () => (searchResults.set(null), searchQuery.set("")),
      heard: 1,
    },
  ])("rebuilds the views $heard time(s) for $name", ({ query, results, change, heard }) => {
    snippetList.set([older, newer, sameDayLater]);
    searchResults.set(results);
    searchQuery.set(query);
    let heardNow = 0;
    const stop = displayedList.subscribe(() => (heardNow += 1));
    change();
    stop();
    // The first call is the subscription's own.
    expect(heardNow - 1).toBe(heard);
  });
});
