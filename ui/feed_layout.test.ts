import { describe, expect, it } from "vitest";
import { FeedLayout, type FeedEntry } from "./feed_layout.ts";

// Ten entries a..j; a date header above a and f.
const ENTRIES: FeedEntry[] = [..."abcdefghij"].map((key, i) => ({ key, header: i % 5 === 0 }));

function layoutOf(cards: Record<string, number>, header = 30): FeedLayout {
  const layout = new FeedLayout();
  layout.setEntries(ENTRIES);
  layout.measureHeader(header);
  for (const [key, height] of Object.entries(cards)) layout.measureCard(key, height, true);
  return layout;
}

describe("FeedLayout", () => {
  it.each([
    // Unmeasured cards take the mean of the measured ones: 100 here.
    {
      name: "all measured at 100",
      cards: Object.fromEntries([..."abcdefghij"].map((key) => [key, 100])),
      tops: [0, 130, 230, 330, 430, 530, 660],
      height: 1060,
    },
    {
      name: "two measured, the rest estimated",
      cards: { a: 50, b: 150 },
      tops: [0, 80, 230, 330, 430, 530, 660],
      height: 1060,
    },
    {
      name: "nothing measured: a first guess of 120",
      cards: {},
      tops: [0, 150, 270, 390, 510, 630, 780],
      height: 1260,
    },
    // A card still loading keeps its own height but leaves the estimate to loaded ones (none: 120).
    {
      name: "one measured while loading",
      cards: { a: 60 },
      loading: ["a"],
      tops: [0, 90, 210, 330, 450, 570, 720],
      height: 1200,
    },
    {
      name: "a loading card beside a loaded one",
      cards: { a: 60, b: 200 },
      loading: ["a"],
      tops: [0, 90, 290, 490, 690, 890, 1120],
      height: 1920,
    },
  ])("places entries from measured and estimated heights: $name", ({ cards, loading, tops, height }) => {
    const layout = layoutOf(cards);
    for (const key of loading ?? []) layout.measureCard(key, cards[key as keyof typeof cards]!, false);
    expect(tops.map((_, i) => layout.entryTop(i))).toEqual(tops);
    expect(layout.height).toBe(height);
    expect(layout.cardTop(5)).toBe(tops[5]! + 30);
  });

  it.each([
    { band: [0, 30], range: { start: 0, end: 0 } },
    { band: [0, 31], range: { start: 0, end: 1 } },
    { band: [129, 131], range: { start: 0, end: 2 } },
    { band: [130, 430], range: { start: 1, end: 4 } },
    // Entry f starts at 530 with its header; its card at 560.
    { band: [500, 560], range: { start: 4, end: 5 } },
    { band: [500, 561], range: { start: 4, end: 6 } },
    { band: [-500, 10_000], range: { start: 0, end: 10 } },
    { band: [2000, 3000], range: { start: 10, end: 10 } },
  ])("renders the entries overlapping the band $band", ({ band, range }) => {
    const layout = layoutOf(Object.fromEntries([..."abcdefghij"].map((key) => [key, 100])));
    expect(layout.range(band[0]!, band[1]!)).toEqual(range);
  });

  it.each([
    { name: "a card starting in the view", viewTop: 200, anchor: { index: 2, below: 30 } },
    { name: "a card exactly at the top", viewTop: 230, anchor: { index: 2, below: 0 } },
    { name: "a header at the top counts its card below it", viewTop: 530, anchor: { index: 5, below: 30 } },
    { name: "past the last card's top: the last card", viewTop: 1000, anchor: { index: 9, below: -40 } },
  ])("anchors to the first card at or below the view's top: $name", ({ viewTop, anchor }) => {
    const layout = layoutOf(Object.fromEntries([..."abcdefghij"].map((key) => [key, 100])));
    expect(layout.anchorAt(viewTop)).toEqual(anchor);
    expect(layout.viewTopFor(anchor)).toBe(viewTop);
  });

  it("keeps the anchored card in place while cards above it grow and cards below it change", () => {
    const layout = layoutOf({ a: 100, b: 100, c: 100, d: 100 });
    const anchor = layout.anchorAt(250);
    expect(anchor).toEqual({ index: 3, below: 80 });
    const seenAt = layout.cardTop(3) - 250;

    expect(layout.measureCard("b", 400, true)).toBe(true);
    expect(layout.measureCard("g", 20, true)).toBe(true);
    const viewTop = layout.viewTopFor(anchor!);
    expect(viewTop).toBe(550);
    expect(layout.cardTop(3) - viewTop).toBe(seenAt);
  });

  it("reports only changes, and a card keeps its height across a new order", () => {
    const layout = layoutOf({ c: 200 });
    expect(layout.measureCard("c", 200, true)).toBe(false);
    expect(layout.measureHeader(30)).toBe(false);
    layout.setEntries([
      { key: "c", header: true },
      { key: "a", header: false },
    ]);
    expect([layout.entryTop(1), layout.height]).toEqual([230, 430]);
  });

  it("has no anchor and no height when empty", () => {
    const layout = new FeedLayout();
    expect([layout.anchorAt(0), layout.height, layout.range(0, 100)]).toEqual([null, 0, { start: 0, end: 0 }]);
  });
});
