import { describe, expect, it } from "vitest";
import { highlightTitle } from "./highlight_title.ts";

describe("highlightTitle", () => {
  it.each([
    { title: "Meeting notes", query: "NOTES meet", html: "<mark>Meet</mark>ing <mark>notes</mark>" },
    { title: "Park plan", query: "plan ark", html: "P<mark>ark</mark> <mark>plan</mark>" },
    { title: "Weekly plan", query: "plan a", html: "Weekly <mark>pl<mark>a</mark>n</mark>" },
    { title: "R&D plan", query: "amp", html: "R&amp;D plan" },
    { title: "Amp & co", query: "amp", html: "<mark>Amp</mark> &amp; co" },
    { title: "R&D plan", query: "r&d", html: "<mark>R&amp;D</mark> plan" },
    { title: 'say "hi" <b>', query: "quot lt b", html: 'say &quot;hi&quot; &lt;<mark>b</mark>&gt;' },
    { title: "a.b (c)", query: "a.b (c)", html: "<mark>a.b</mark> <mark>(c)</mark>" },
    { title: "aaaa", query: "aa", html: "<mark>aa</mark><mark>aa</mark>" },
    { title: "Notes", query: "   ", html: "Notes" },
    { title: "Café ☕ menu", query: "☕", html: "Café <mark>☕</mark> menu" },
  ])("$title with $query", ({ title, query, html }) => {
    expect(highlightTitle(title, query)).toBe(html);
  });

  it("never matches a word across the boundary of an earlier mark", () => {
    expect(highlightTitle("Park", "ar park")).toBe("P<mark>ar</mark>k");
  });
});
