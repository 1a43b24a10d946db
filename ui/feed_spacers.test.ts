import { describe, expect, it } from "vitest";
import {
  MAX_SCROLL_HEIGHT_PX,
  placeRun,
  runStart,
  scrollLength,
  spacersFor,
  toFeed,
  toScroll,
  type DrawnRun,
} from "./feed_spacers.ts";

const VIEW = 800;
const run = (top: number, bottom: number, start = 1, end = 2): DrawnRun => ({ start, end, top, bottom });

describe("feed spacers", () => {
  it.each([
    { name: "a feed that fits", height: 50_000, block: [20_000, 22_000] },
    { name: "a feed past the height browsers can lay out", height: 49_000_000, block: [30_000_000, 30_003_000] },
    { name: "the end of a feed past it", height: 49_000_000, block: [48_997_000, 49_000_000] },
    { name: "the start of a feed past it", height: 49_000_000, block: [0, 3_000] },
  ])("keeps the whole feed within scrolling reach and the drawn block px for px: $name", ({ height, block }) => {
    const [top, bottom] = block as [number, number];
    const spacers = spacersFor(height, [run(top, bottom)]);
    const scrollHeight = scrollLength(spacers);
    expect(scrollHeight).toBeLessThanOrEqual(Math.max(height, MAX_SCROLL_HEIGHT_PX) + 1);
    if (height <= MAX_SCROLL_HEIGHT_PX) expect(scrollHeight).toBe(height);
    // The two ends of the scroll range are the two ends of the feed.
    expect(toFeed(0, VIEW, spacers)).toBe(0);
    expect(toFeed(scrollHeight - VIEW, VIEW, spacers)).toBeCloseTo(height - VIEW, 3);
    // Within the block a scroll of n px moves n px through the feed, and placing a view there is undone by reading it.
    expect(toFeed(toScroll(top + 700, spacers) + 100, VIEW, spacers)).toBeCloseTo(top + 800);
    expect(toFeed(toScroll(bottom - VIEW, spacers), VIEW, spacers)).toBeCloseTo(bottom - VIEW);
  });

  it("reads a view that left the block by the spacer it shows, without a jump at the block's edges", () => {
    const spacers = spacersFor(49_000_000, [run(30_000_000, 30_003_000)]);
    const above = runStart(spacers, 0);
    const scale = above / 30_000_000;
    expect(toFeed(above - 0.001, VIEW, spacers)).toBeCloseTo(30_000_000, 0);
    expect(toFeed(above - 1000, VIEW, spacers)).toBeCloseTo(30_000_000 - 1000 / scale, 0);
    const lastInside = above + 3_000 - VIEW;
    expect(toFeed(lastInside + 0.001, VIEW, spacers)).toBeCloseTo(30_003_000 - VIEW, 0);
    expect(toFeed(lastInside + 1000, VIEW, spacers)).toBeCloseTo(30_003_000 - VIEW + 1000 / scale, 0);
  });

  it("keeps a card drawn far from the view at its place, with a spacer on either side that stands for its part", () => {
    // A kept card from 5,000 to 5,200, the view's cards from 40,000 to 42,000, in a feed 100,000 tall.
    const spacers = spacersFor(100_000, [run(5_000, 5_200, 10, 11), run(40_000, 42_000, 200, 220)]);
    expect(spacers.gaps).toEqual([5_000, 34_800, 58_000]);
    expect([runStart(spacers, 0), runStart(spacers, 1), scrollLength(spacers)]).toEqual([5_000, 40_000, 100_000]);
    expect(toFeed(5_100, VIEW, spacers)).toBe(5_100);
    expect(toFeed(20_000, VIEW, spacers)).toBe(20_000);
    expect(toScroll(41_000, spacers)).toBe(41_000);

    const tall = spacersFor(49_000_000, [run(5_000, 5_200, 10, 11), run(40_000_000, 40_002_000, 200, 220)]);
    expect(scrollLength(tall)).toBeCloseTo(MAX_SCROLL_HEIGHT_PX, 3);
    expect(toFeed(toScroll(5_150, tall), VIEW, tall)).toBeCloseTo(5_150);
    expect(toFeed(toScroll(40_001_000, tall), VIEW, tall)).toBeCloseTo(40_001_000);
    // Between the two, a spacer maps its stretch of the feed evenly.
    const between = (runStart(tall, 0) + 200 + runStart(tall, 1)) / 2;
    expect(toFeed(between, VIEW, tall)).toBeCloseTo((5_200 + 40_000_000) / 2, 0);
  });
});

describe("placeRun", () => {
  const even = spacersFor(100_000, [run(40_000, 42_000, 200, 220)]);

  it.each([
    { name: "after a spacer that grows, the range with it", start: 40_500, gaps: [40_500, 58_000] },
    { name: "after a spacer that shrinks", start: 39_000, gaps: [39_000, 58_000] },
    {
      name: "where the range would grow past its length: the last spacer gives way",
      start: 40_500,
      longest: 100_000,
      gaps: [40_500, 57_500],
    },
    { name: "never above the top of the range", start: -100, gaps: [0, 58_000] },
  ])("puts the view's run where the view is, $name", ({ start, longest, gaps }) => {
    const placed = placeRun(even, 0, start, longest);
    expect(placed.gaps).toEqual(gaps);
    expect(placed.runs).toBe(even.runs);
  });

  it("leaves no room before the feed's first entry nor after its last, giving up the place instead", () => {
    const first = spacersFor(100_000, [run(0, 2_000, 0, 20)]);
    expect(placeRun(first, 0, 300).gaps).toEqual([0, 98_000]);
    const last = spacersFor(100_000, [run(98_000, 100_000, 980, 1000)]);
    // The run cannot start later without the range growing past its length: it starts where the length allows.
    expect(placeRun(last, 0, 98_500, 100_000).gaps).toEqual([98_000, 0]);
    expect(placeRun(last, 0, 97_000, 100_000).gaps).toEqual([97_000, 0]);
  });
});
