import { describe, expect, it } from "vitest";
import { carryLinks, linkedFileName, linkedFileNames } from "./note_links.ts";

const RETRO = "2026-12-30 Sprint retro.md";
const RENAMED = "2026-12-31 Retro (final).md";

describe("the note files a text links to", () => {
  it.each([
    { form: "encoded", text: "See [Retro](2026-12-30%20Sprint%20retro.md).", names: [RETRO] },
    { form: "in angle brackets", text: "See [Retro](<2026-12-30 Sprint retro.md>).", names: [RETRO] },
    { form: "with ./", text: "[Retro](./2026-12-30%20Sprint%20retro.md)", names: [RETRO] },
    { form: "with a #part", text: "[Retro](2026-12-30%20Sprint%20retro.md#actions)", names: [RETRO] },
    { form: "with a title", text: '[Retro](2026-12-30%20Sprint%20retro.md "the retro")', names: [RETRO] },
    { form: "brackets in the link text", text: "[a [nested] text](2026-12-30%20Sprint%20retro.md)", names: [RETRO] },
    {
      form: "parentheses in the file name",
      text: "[P](2026-01-02%20Plan%20(draft).md) and [Q](<2026-01-03 Q (v2).md>)",
      names: ["2026-01-02 Plan (draft).md", "2026-01-03 Q (v2).md"],
    },
    { form: "brackets in the file name", text: "[B](2026-01-02%20%5BB%5D.md)", names: ["2026-01-02 [B].md"] },
    { form: "a linked image", text: "[![shot](pic.png)](2026-12-30%20Sprint%20retro.md)", names: [RETRO] },
    { form: "a reference definition", text: "[Retro][r]\n\n[r]: <2026-12-30 Sprint retro.md>", names: [RETRO] },
    { form: "across a line end", text: "[Sprint\nretro](\n2026-12-30%20Sprint%20retro.md)", names: [RETRO] },
    {
      form: "in a list and a quote",
      text: "- [a](2026-01-01%20A.md)\n> [b](2026-01-02%20B.md)",
      names: ["2026-01-01 A.md", "2026-01-02 B.md"],
    },
    {
      form: "twice, counted once",
      text: "[a](2026-01-01%20A.md) [again](./2026-01-01%20A.md)",
      names: ["2026-01-01 A.md"],
    },
    // None of these is a link to a note of the folder.
    { form: "an image", text: "![Retro](2026-12-30%20Sprint%20retro.md)", names: [] },
    { form: "a code span", text: "`[Retro](2026-12-30%20Sprint%20retro.md)`", names: [] },
    { form: "a double-backtick code span", text: "`` a ` [R](2026-12-30%20Sprint%20retro.md) ``", names: [] },
    { form: "a fenced block", text: "```\n[Retro](2026-12-30%20Sprint%20retro.md)\n```", names: [] },
    { form: "an indented block", text: "Text\n\n    [Retro](2026-12-30%20Sprint%20retro.md)", names: [] },
    { form: "a fence in a list", text: "- item\n  ~~~\n  [R](2026-12-30%20Sprint%20retro.md)\n  ~~~", names: [] },
    { form: "an escaped bracket", text: "\\[Retro](2026-12-30%20Sprint%20retro.md)", names: [] },
    { form: "a web address", text: "[Retro](https://example.org/2026-12-30%20Sprint%20retro.md)", names: [] },
    { form: "a sub-folder", text: "[Retro](sub/2026-12-30%20Sprint%20retro.md)", names: [] },
    { form: "another kind of file", text: "[Sheet](2026-12-30%20Sheet.csv)", names: [] },
    { form: "a space in a bare address", text: "[Retro](2026-12-30 Sprint retro.md)", names: [] },
    { form: "a paragraph between text and address", text: "[Retro\n\n](2026-12-30%20Sprint%20retro.md)", names: [] },
  ])("$form", ({ text, names }) => {
    expect(linkedFileNames(text)).toEqual(names);
  });

  it.each([
    { href: "2026-12-30%20Sprint%20retro.md#x", name: RETRO },
    { href: "../notes/2026-12-30%20Sprint%20retro.md", name: RETRO },
    { href: "/2026-12-30%20Sprint%20retro.md", name: null },
    { href: "sub%2F2026-12-30%20Sprint%20retro.md", name: null },
    { href: "2026-12-30%20Sprint%20retro.md?x=1", name: null },
    { href: "%E0%A4%A.md", name: null },
    { href: "file:///notes/2026-12-30%20Sprint%20retro.md", name: null },
  ])("the address $href names $name", ({ href, name }) => {
    expect(linkedFileName(href)).toBe(name);
  });
});

describe("carrying links to a renamed note", () => {
  it.each([
    {
      form: "encoded, the link text as written",
      text: "See [Sprint retro](2026-12-30%20Sprint%20retro.md).",
      carried: "See [Sprint retro](2026-12-31%20Retro%20(final).md).",
    },
    {
      form: "in angle brackets",
      text: "[R](<2026-12-30 Sprint retro.md>)",
      carried: "[R](<2026-12-31 Retro (final).md>)",
    },
    {
      form: "./ and a #part",
      text: '[R](./2026-12-30%20Sprint%20retro.md#actions "Retro")',
      carried: '[R](./2026-12-31%20Retro%20(final).md#actions "Retro")',
    },
    {
      form: "a reference definition, and a code span left alone",
      text: "[R][r] `[R](2026-12-30%20Sprint%20retro.md)`\n\n[r]: 2026-12-30%20Sprint%20retro.md",
      carried: "[R][r] `[R](2026-12-30%20Sprint%20retro.md)`\n\n[r]: 2026-12-31%20Retro%20(final).md",
    },
    {
      form: "each link, and no other",
      text: "[a](2026-12-30%20Sprint%20retro.md) [b](2026-01-01%20B.md) ![c](2026-12-30%20Sprint%20retro.md) [d](<2026-12-30 Sprint retro.md>)",
      carried:
        "[a](2026-12-31%20Retro%20(final).md) [b](2026-01-01%20B.md) ![c](2026-12-30%20Sprint%20retro.md) [d](<2026-12-31 Retro (final).md>)",
    },
  ])("$form", ({ text, carried }) => {
    expect(carryLinks(text, RETRO, RENAMED)).toBe(carried);
  });

  it.each([
    { name: "2026-01-02 Half (open.md", address: "2026-01-02%20Half%20%28open.md" },
    { name: "2026-01-02 50% #1 & more?.md", address: "2026-01-02%2050%25%20%231%20%26%20more%3F.md" },
  ])("writes $name as an address that names it again", ({ name, address }) => {
    const carried = carryLinks("[R](2026-12-30%20Sprint%20retro.md) [S](<2026-12-30 Sprint retro.md>)", RETRO, name);
    expect(carried).toContain(`[R](${address})`);
    expect(linkedFileNames(carried ?? "")).toEqual([name]);
  });

  it("answers null when nothing links to the old name", () => {
    expect(carryLinks("[b](2026-01-01%20B.md) `[R](2026-12-30%20Sprint%20retro.md)`", RETRO, RENAMED)).toBeNull();
  });
});
