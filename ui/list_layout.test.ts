import { describe, expect, it } from "vitest";
import { drawnLines, listLayout, scrollToShowRow, shownLines } from "./list_layout.ts";

const snippet = (date: string, title: string) => ({ date, title, ts: 0 });
const HEIGHTS = { row: 30, divider: 20 };

// Lines: 0 divider 05-03 [0,20) · 1 A [20,50) · 2 B [50,80) · 3 divider 05-02 [80,100) · 4 C [100,130)
//        5 divider 05-03 [130,150) · 6 D [150,180); whole height 180.
const LIST = [
  snippet("2024-05-03", "A"),
  snippet("2024-05-03", "B"),
  snippet("2024-05-02", "C"),
  snippet("2024-05-03", "D"),
];

describe("listLayout", () => {
  it("puts a divider before the first row and wherever the date changes, also back to a date seen before", () => {
    const layout = listLayout(LIST, HEIGHTS);
    expect(layout.lines.map((line) => (line.kind === "row" ? line.snippet.title : line.date))).toEqual([
      "2024-05-03",
      "A",
      "B",
      "2024-05-02",
      "C",
      "2024-05-03",
      "D",
    ]);
    expect([...layout.tops]).toEqual([0, 20, 50, 80, 100, 130, 150, 180]);
    expect([...layout.lineOfRow]).toEqual([1, 2, 4, 6]);
    expect(layout.lines.map((line) => (line.kind === "row" ? line.index : -1))).toEqual([-1, 0, 1, -1, 2, -1, 3]);
  });

  it("keys every line apart, a divider by the row it heads, whatever the titles hold", () => {
    const keys = listLayout(LIST, HEIGHTS).lines.map((line) => line.key);
    expect(keys).toEqual([
      "divider|2024-05-03|A",
      "2024-05-03|A",
      "2024-05-03|B",
      "divider|2024-05-02|C",
      "2024-05-02|C",
      "divider|2024-05-03|D",
      "2024-05-03|D",
    ]);
    // A title may end like a divider's key.
    const tricky = listLayout([snippet("2024-05-03", "A"), snippet("2024-05-03", "A|divider")], HEIGHTS).lines.map(
      (line) => line.key,
    );
    expect(new Set(tricky).size).toBe(3);
  });

  it("has no lines and no height for an empty list", () => {
    const layout = listLayout([], HEIGHTS);
    expect([layout.lines.length, [...layout.tops]]).toEqual([0, [0]]);
    expect(shownLines(layout, 0, 500)).toEqual({ first: 0, end: 0, above: 0, below: 0 });
  });
});

describe("shownLines", () => {
  const layout = listLayout(LIST, HEIGHTS);
  it.each([
    { band: "the top", from: 0, to: 60, first: 0, end: 3 },
    { band: "a band from inside a row to inside another", from: 55, to: 105, first: 2, end: 5 },
    { band: "a band that starts where a line ends", from: 50, to: 79, first: 2, end: 3 },
    { band: "one point inside a divider", from: 85, to: 85, first: 3, end: 4 },
    { band: "the bottom", from: 150, to: 400, first: 6, end: 7 },
    { band: "a band wider than the list", from: -100, to: 1000, first: 0, end: 7 },
    { band: "a band past the end", from: 500, to: 900, first: 7, end: 7 },
    { band: "a band above the top", from: -300, to: -10, first: 0, end: 0 },
  ])("shows the lines reaching into $band, with the rest as room above and below", ({ from, to, first, end }) => {
    const shown = shownLines(layout, from, to);
    expect(shown).toEqual({ first, end, above: layout.tops[first], below: 180 - (layout.tops[end] ?? 180) });
    expect(shown.above + (layout.tops[end]! - layout.tops[first]!) + shown.below).toBe(180);
  });

  it("finds the lines of a long list at the measured heights", () => {
    const long = Array.from({ length: 50_000 }, (_, i) =>
      snippet(`2024-01-${String(1 + (Math.floor(i / 10) % 28)).padStart(2, "0")}`, `N${i}`),
    );
    const big = listLayout(long, { row: 33.5, divider: 26.25 });
    // Every tenth row starts a day, so each day of ten rows takes 26.25 + 10 × 33.5 = 361.25 px.
    const shown = shownLines(big, 4000 * 361.25, 4000 * 361.25 + 700);
    expect(big.lines[shown.first]).toMatchObject({ kind: "divider" });
    expect(big.lines[shown.first + 1]).toMatchObject({ kind: "row", index: 40_000 });
    // Two whole days fit into 700 px; the third day's divider starts 722.5 px down.
    expect(shown.end - shown.first).toBe(22);
    expect(shown.above).toBe(4000 * 361.25);
    expect(shown.below).toBeCloseTo(998 * 361.25, 6);
  });
});

describe("scrollToShowRow", () => {
  const layout = listLayout(LIST, HEIGHTS);
  it.each([
    { row: "a row wholly in view", index: 1, scrollTop: 0, height: 100, to: null },
    { row: "a row cut at the top", index: 0, scrollTop: 30, height: 100, to: 20 },
    { row: "a row wholly above", index: 0, scrollTop: 120, height: 50, to: 20 },
    { row: "a row cut at the bottom", index: 2, scrollTop: 0, height: 120, to: 10 },
    { row: "a row far below", index: 3, scrollTop: 0, height: 60, to: 120 },
    { row: "a row taller than the view", index: 3, scrollTop: 0, height: 10, to: 150 },
    { row: "a row that is not in the list", index: 4, scrollTop: 0, height: 60, to: null },
  ])("scrolls the shorter way to $row", ({ index, scrollTop, height, to }) => {
    expect(scrollToShowRow(layout, index, scrollTop, height)).toBe(to);
  });
});

describe("drawnLines", () => {
  // Forty rows of 30 px, a day of ten under each divider of 20 px: a day takes 320 px, the list 1,280 px.
  const long = listLayout(
    Array.from({ length: 40 }, (_, i) =>
      snippet(`2024-05-${String(30 - Math.floor(i / 10)).padStart(2, "0")}`, `N${i}`),
    ),
    HEIGHTS,
  );
  const titles = (drawn: ReturnType<typeof drawnLines>) =>
    drawn.lines.map(
      ({ line, spaceBefore }) =>
        `${line.kind === "row" ? line.snippet.title : "|"}${spaceBefore ? `+${spaceBefore}` : ""}`,
    );
  // The band shows rows N20 to N22, lines 23 to 25, from 660 to 750 px.
  const band = shownLines(long, 660, 740);

  it.each([
    { kept: null, lines: ["N20", "N21", "N22"], above: 660, below: 530 },
    { kept: 21, lines: ["N20", "N21", "N22"], above: 660, below: 530 },
    // Far above: the row and its neighbours first, then the room between, then the band.
    { kept: 5, lines: ["N4", "N5", "N6", "N20+430", "N21", "N22"], above: 140, below: 530 },
    // Just past the band: one run.
    { kept: 24, lines: ["N20", "N21", "N22", "N23", "N24", "N25"], above: 660, below: 440 },
    { kept: 39, lines: ["N20", "N21", "N22", "N38+470", "N39"], above: 660, below: 0 },
    { kept: 0, lines: ["N0", "N1", "N20+580", "N21", "N22"], above: 20, below: 530 },
    { kept: 40, lines: ["N20", "N21", "N22"], above: 660, below: 530 },
  ])("keeps row $kept drawn with the rows beside it, each run after its room", ({ kept, lines, above, below }) => {
    const drawn = drawnLines(long, band, kept);
    expect([titles(drawn), drawn.above, drawn.below]).toEqual([lines, above, below]);
    const heights = drawn.lines.reduce(
      (sum, { line, spaceBefore }) => sum + spaceBefore + (line.kind === "row" ? HEIGHTS.row : HEIGHTS.divider),
      0,
    );
    expect(drawn.above + heights + drawn.below).toBe(1280);
  });
});
