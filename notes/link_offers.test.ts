import { describe, expect, it } from "vitest";
import { cardMarkdown } from "../ui/card_markdown.ts";
import { linkOffers, noteLinkMarkdown } from "./link_offers.ts";
import { linkedFileNames } from "./note_links.ts";
import { snippetFileName, type Snippet } from "./snippet.ts";

const NOTES: Snippet[] = [
  { date: "2026-11-02", title: "Sprint planning", ts: 5 },
  { date: "2026-12-30", title: "Sprint retro", ts: 1 },
  { date: "2026-12-30", title: "Café talk", ts: 9 },
  { date: "2026-12-31", title: "Reading list", ts: 2 },
  { date: "2026-12-30", title: "Spare parts", ts: 3 },
];

describe("the notes offered for a link", () => {
  it.each([
    { query: "", titles: ["Reading list", "Café talk", "Spare parts", "Sprint retro", "Sprint planning"] },
    { query: "sp", titles: ["Spare parts", "Sprint retro", "Sprint planning"] },
    { query: "SPRETRO", titles: ["Sprint retro"] },
    { query: "spr ret", titles: ["Sprint retro"] },
    { query: "srt", titles: ["Spare parts", "Sprint retro", "Sprint planning"] },
    { query: "cafe", titles: ["Café talk"] },
    { query: "retros", titles: [] },
    { query: "tlak", titles: [] },
  ])("for $query: $titles", ({ query, titles }) => {
    expect(linkOffers(NOTES, query, null).map((offer) => offer.title)).toEqual(titles);
  });

  it("leave out the note being edited, and show each note's date", () => {
    const offers = linkOffers(NOTES, "sprint", { date: "2026-12-30", title: "Sprint retro" });
    expect(offers.map(({ title, date }) => [title, date])).toEqual([["Sprint planning", "2026-11-02"]]);
  });
});

describe("the link written for a note", () => {
  const md = cardMarkdown({ breaks: true });

  it.each([
    { title: "Sprint retro", link: "[Sprint retro](2026-12-30%20Sprint%20retro.md)" },
    { title: "Plan (draft)", link: "[Plan (draft)](2026-12-30%20Plan%20(draft).md)" },
    { title: "Odd ) one", link: "[Odd ) one](2026-12-30%20Odd%20%29%20one.md)" },
    { title: "[B] side", link: "[\\[B\\] side](2026-12-30%20%5BB%5D%20side.md)" },
    { title: "a ] b", link: "[a \\] b](2026-12-30%20a%20%5D%20b.md)" },
    { title: "100% #1? yes & no", link: "[100% #1? yes & no](2026-12-30%20100%25%20%231%3F%20yes%20%26%20no.md)" },
    { title: "Naïve 日本", link: "[Naïve 日本](2026-12-30%20Na%C3%AFve%20%E6%97%A5%E6%9C%AC.md)" },
    { title: "`code] x`", link: "[\\`code\\] x\\`](2026-12-30%20%60code%5D%20x%60.md)" },
    { title: "<b>]<i>", link: "[\\<b>\\]\\<i>](2026-12-30%20%3Cb%3E%5D%3Ci%3E.md)" },
    {
      title: "*not* _em_ ~~gone~~",
      link: "[\\*not\\* \\_em\\_ \\~\\~gone\\~\\~](2026-12-30%20*not*%20_em_%20~~gone~~.md)",
    },
    { title: "Q&amp;A", link: "[Q\\&amp;A](2026-12-30%20Q%26amp%3BA.md)" },
    { title: "ends in \\", link: "[ends in \\\\](2026-12-30%20ends%20in%20%5C.md)" },
  ])("for $title: $link, which shows the title and leads to the note", ({ title, link }) => {
    const note = { date: "2026-12-30", title };
    expect(noteLinkMarkdown(note)).toBe(link);
    const tokens = md.parseInline(link, {})[0]?.children ?? [];
    expect(tokens.map((token) => token.type)).toEqual(["link_open", "text", "link_close"]);
    expect(tokens[1]?.content).toBe(title);
    expect(linkedFileNames(`See ${link}.`)).toEqual([snippetFileName(note)]);
  });
});
