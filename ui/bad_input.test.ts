// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderBody } from "./render_body.ts";

const NOTICE =
  '<p class="cut-notice">Only the beginning of this long note is shown here. Open it in the editor to see all of it.</p>';

/** The card's body as the user reads it: its paragraphs' texts. */
function shown(text: string, query = ""): { texts: string[]; html: string } {
  const holder = document.createElement("div");
  const html = renderBody(text, query);
  holder.innerHTML = html;
  return { texts: [...holder.children].map((child) => child.textContent ?? ""), html };
}

describe("a card's body for a long or odd note", () => {
  const line = (i: number) => `line ${String(i).padStart(6, "0")} of a long note\n`;
  const lines = (count: number) => Array.from({ length: count }, (_, i) => line(i)).join("");

  it.each([
    { kind: "a note of 100,000 characters", text: "x".repeat(100_000), ends: "x".repeat(100_000), cut: false },
    // 27 characters a line: lines 0 to 3702 end within the first 100,000 characters.
    {
      kind: "many lines past 100,000 characters, cut after the last whole line",
      text: lines(10_000),
      ends: "line 003702 of a long note",
      cut: true,
    },
    {
      kind: "one line past 100,000 characters, cut there",
      text: "y".repeat(100_001),
      ends: "y".repeat(100_000),
      cut: true,
    },
    {
      kind: "an emoji across the cut, left out whole",
      text: `${"z".repeat(99_999)}🚀 and more`,
      ends: "z".repeat(99_999),
      cut: true,
    },
  ])("$kind: the notice shows when cut ($cut)", ({ text, ends, cut }) => {
    const { texts, html } = shown(text);
    expect(html.endsWith(NOTICE)).toBe(cut);
    const body = (cut ? texts.slice(0, -1) : texts).join("");
    expect(body.endsWith(ends)).toBe(true);
    expect(body).not.toContain("line 003703");
    expect(body).not.toContain("\uFFFD");
  });

  it.each([
    { kind: "malformed bytes read as U+FFFD", text: "caf\uFFFD", texts: ["caf\uFFFD"] },
    { kind: "NULs, left out", text: "a\0b", texts: ["ab"] },
    { kind: "a heading after a stripped byte-order mark", text: "# Heading\n\nbody", texts: ["Heading", "body"] },
  ])("$kind: $texts", ({ text, texts }) => {
    expect(shown(text).texts).toEqual(texts);
  });

  // Runs of emphasis marks and deep quotes once took a parser quadratic time or all of its stack.
  it.each([
    { kind: "100,000 characters of __a", text: "__a".repeat(33_334).slice(0, 100_000), marks: /_/g },
    { kind: "48 KB of *a_", text: "*a_".repeat(16_384), marks: /[*_]/g },
  ])("renders $kind, every letter shown", ({ text, marks }) => {
    const { texts } = shown(text);
    expect(texts.join("").replace(marks, "")).toBe(text.replace(marks, ""));
  });

  it("marks each of 33,333 matches in a long note", () => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody("__a".repeat(33_334).slice(0, 100_000), "a");
    expect(holder.querySelectorAll("mark").length).toBe(33_333);
  });

  it("renders a block quote 100,000 deep", () => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody(">".repeat(100_000), "");
    expect(holder.querySelector("blockquote blockquote blockquote")).not.toBeNull();
  });

  it("shows the paragraphs around a quote 99,000 deep", () => {
    const { texts } = shown(`before\n\n${">".repeat(99_000)} deep\n\nafter`);
    expect([texts[0], texts.at(-1)]).toEqual(["before", "after"]);
  });
});

describe("a long note's card: links to the definitions past its cut", () => {
  // The head, then one line of filler ending at `end`, so what follows starts there.
  const upTo = (head: string, end: number) => `${head}${"f".repeat(end - head.length - 1)}\n`;
  const filler = "filler line of a long note\n".repeat(4000);
  const links = (text: string) => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody(text, "");
    return [...holder.querySelectorAll("a")].map((link) => [link.textContent, link.getAttribute("href")]);
  };

  it.each([
    {
      kind: "definitions kept at the end, of every form",
      text: `See [the plan][], [docs][d] and [site].\n\n${filler}\n[the plan]: https://plan.example\n[d]: https://docs.example "Docs"\n[Site]:\n  <https://site.example>\n`,
      found: [
        ["the plan", "https://plan.example"],
        ["docs", "https://docs.example"],
        ["site", "https://site.example"],
      ],
    },
    {
      kind: "a definition after a heading",
      text: `[h][]\n\n${filler}\n## Links\n[h]: https://h.example\n`,
      found: [["h", "https://h.example"]],
    },
    {
      kind: "a run of definitions the cut goes through",
      text: `${upTo("[one][] [two][]\n\n", 99_959)}\n[one]: https://one.example\n[two]: https://two.example\nmore`,
      found: [
        ["one", "https://one.example"],
        ["two", "https://two.example"],
      ],
    },
    {
      kind: "CRLF line ends",
      text: `[crlf][]\r\n\r\n${filler.replaceAll("\n", "\r\n")}\r\n[crlf]: https://crlf.example\r\n`,
      found: [["crlf", "https://crlf.example"]],
    },
    {
      kind: "the beginning's own definition of a label before a later one",
      text: `[same][]\n\n[same]: https://first.example\n\n${filler}\n[same]: https://later.example\n`,
      found: [["same", "https://first.example"]],
    },
    {
      kind: "no definition in fenced code",
      text: `[code][] [tilde][]\n\n${filler}\n\`\`\`md\n[code]: https://code.example\n\`\`\`\n\n  ~~~~\n[tilde]: https://tilde.example\n~~~\n`,
      found: [],
    },
    {
      kind: "no definition in a fence opened before the cut, one after it closes",
      text: `${upTo("[inside][] [outside][]\n\n", 99_000)}~~~~\n${"f".repeat(2000)}\n[inside]: https://in.example\n~~~~\n\n[outside]: https://out.example\n`,
      found: [["outside", "https://out.example"]],
    },
    {
      kind: "no definition in the paragraph the cut goes through",
      text: `${upTo("[para][]\n\n", 99_990)}[para]: https://para.example\n`,
      found: [],
    },
    {
      kind: "a note of 32 MB, its definitions at its very end",
      text: `[far][]\n\n${filler.repeat(300)}\n[far]: https://far.example`,
      found: [["far", "https://far.example"]],
    },
  ])("$kind", ({ text, found }) => {
    expect(text.length).toBeGreaterThan(100_000);
    expect(links(text)).toEqual(found);
  });
});
