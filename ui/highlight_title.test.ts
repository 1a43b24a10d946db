import { describe, expect, it } from "vitest";
import { highlightTitle } from "./highlight_title.ts";

describe("highlightTitle", () => {
  it.each([
    { title: "Meeting notes", query: "NOTES meet", html: "<mark>Meet</mark>ing <mark>notes</mark>" },
    { title: "Park plan", query: "plan ark", html: "P<mark>ark</mark> <mark>plan</mark>" },
    { title: "Weekly plan", query: "plan a", html: "Weekly <mark>plan</mark>" },
    { title: "R&D plan", query: "amp", html: "R&amp;D plan" },
    { title: "Amp & co", query: "amp", html: "<mark>Amp</mark> &amp; co" },
    { title: "R&D plan", query: "r&d", html: "<mark>R&amp;D</mark> plan" },
    { title: 'say "hi" <b>', query: "quot lt b", html: "say &quot;hi&quot; &lt;<mark>b</mark>&gt;" },
    { title: "a.b (c)", query: "a.b (c)", html: "<mark>a.b</mark> <mark>(c)</mark>" },
    // Overlapping and touching occurrences, of one word or of several, make one mark.
    { title: "aaaa", query: "aa", html: "<mark>aaaa</mark>" },
    { title: "banana", query: "ana", html: "b<mark>anana</mark>" },
    { title: "planet", query: "plan net", html: "<mark>planet</mark>" },
    { title: "Park", query: "ar park", html: "<mark>Park</mark>" },
    { title: "Sandbox", query: "sand box", html: "<mark>Sandbox</mark>" },
    { title: "a plan, a net", query: "net plan", html: "a <mark>plan</mark>, a <mark>net</mark>" },
    { title: "Notes", query: "   ", html: "Notes" },
    { title: "Café ☕ menu", query: "☕", html: "Café <mark>☕</mark> menu" },
  ])("$title with $query", ({ title, query, html }) => {
    expect(highlightTitle(title, query)).toBe(html);
  });
});
