import { get } from "svelte/store";
import { beforeEach, describe, expect, it } from "vitest";
import type { Snippet } from "../notes/snippet.ts";
import { searchResults } from "../search/search_stores.ts";
import { followLink } from "./follow_link.ts";
import { displayedList, linkNotice, searchQuery, selectedSnippetId, snippetList } from "./stores.ts";

const plan: Snippet = { date: "2023-12-06", title: "Plan", ts: 1 };
const odd: Snippet = { date: "2024-01-02", title: "50% #1 & more?", ts: 2 };
const links: Snippet = { date: "2024-02-01", title: "Links", ts: 3 };

beforeEach(() => {
  snippetList.set([plan, odd, links]);
  selectedSnippetId.set(null);
  linkNotice.set(null);
  searchQuery.set("");
  searchResults.set(null);
});

describe("a click on a link in a note", () => {
  it.each([
    { href: "2023-12-06%20Plan.md", selects: plan },
    { href: "2023-12-06 Plan.md", selects: plan },
    { href: "./2023-12-06%20Plan.md", selects: plan },
    { href: "../notes/2023-12-06%20Plan.md", selects: plan },
    { href: "2023-12-06%20Plan.md#part", selects: plan },
    { href: encodeURIComponent("2024-01-02 50% #1 & more?.md"), selects: odd },
    // Names no file of the folder: the card that was clicked is selected.
    { href: "sub/2023-12-06%20Plan.md", selects: links },
    { href: "sub%2F2023-12-06%20Plan.md", selects: links },
    { href: "/2023-12-06%20Plan.md", selects: links },
    { href: "//elsewhere/2023-12-06%20Plan.md", selects: links },
    { href: "2023-12-06%20Plan.md?x=1", selects: links },
    { href: "%E0%A4%A.md", selects: links },
    { href: "/", selects: links },
    { href: "?x=1", selects: links },
    { href: "#nowhere", selects: links },
    { href: "", selects: links },
    { href: "file:///notes/2023-12-06%20Plan.md", selects: links },
  ])("$href selects $selects.title and is not followed", ({ href, selects }) => {
    expect(followLink(links, href)).toBe(false);
    expect(get(selectedSnippetId)).toEqual(selects);
  });

  it.each([
    { href: "2023-12-06%20plan.md", name: "2023-12-06 plan.md" },
    { href: "./2023-12-06%20Missing.md#part", name: "2023-12-06 Missing.md" },
  ])("$href names a note the folder does not hold: it says so and selects nothing", ({ href, name }) => {
    expect(followLink(links, href)).toBe(false);
    expect(get(selectedSnippetId)).toBeNull();
    expect(get(linkNotice)).toBe(`No note named "${name}"`);
  });

  it.each(["https://example.org/a", "http://example.org", " HTTPS://example.org", "mailto:someone@example.org"])(
    "%j opens outside and selects the card",
    (href) => {
      expect(followLink(links, href)).toBe(true);
      expect(get(selectedSnippetId)).toEqual(links);
    },
  );

  it.each(["javascript:alert(1)", "data:text/html,x", "ftp://example.org/a", "velumark://localhost/app/", "tel:123"])(
    "%j is not followed",
    (href) => {
      expect(followLink(links, href)).toBe(false);
      expect(get(selectedSnippetId)).toEqual(links);
    },
  );
});

describe("a link to a note while a search is on", () => {
  it.each([
    { name: "a note the search hides: the search goes, so its card can be shown", hits: [links], query: "" },
    { name: "a note the search shows: the search stays", hits: [links, plan], query: "links" },
  ])("$name", ({ hits, query }) => {
    searchQuery.set("links");
    searchResults.set(hits);
    followLink(links, "2023-12-06%20Plan.md");
    expect([get(searchQuery), get(selectedSnippetId)]).toEqual([query, plan]);
    expect(get(displayedList)).toContainEqual(plan);
  });
});
