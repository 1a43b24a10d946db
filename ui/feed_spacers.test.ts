import { describe, expect, it } from "vitest";
import { MAX_SCROLL_HEIGHT_PX, spacersFor, toFeed, toScroll } from "./feed_spacers.ts";

const VIEW = 800;

describe("feed spacers", () => {
  it.each([
    { name: "a feed that fits", height: 50_000, block: [20_000, 22_000] },
    { name: "a feed past the height browsers can lay out", height: 49_000_000, block: [30_000_000, 30_003_000] },
    { name: "the end of a feed past it", height: 49_000_000, block: [48_997_000, 49_000_000] },
    { name: "the start of a feed past it", height: 49_000_000, block: [0, 3_000] },
  ])("keeps the whole feed within scrolling reach and the drawn block px for px: $name", ({ height, block }) => {
    const [top, bottom] = block as [number, number];
    const spacers = spacersFor(height, top, bottom);
    const scrollHeight = spacers.spaceAbove + (bottom - top) + spacers.spaceBelow;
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
    const spacers = spacersFor(49_000_000, 30_000_000, 30_003_000);
    const above = spacers.spaceAbove;
    expect(toFeed(above - 0.001, VIEW, spacers)).toBeCloseTo(30_000_000, 0);
    expect(toFeed(above - 1000, VIEW, spacers)).toBeCloseTo(30_000_000 - 1000 / spacers.scale, 0);
    const lastInside = above + 3_000 - VIEW;
    expect(toFeed(lastInside + 0.001, VIEW, spacers)).toBeCloseTo(30_003_000 - VIEW, 0);
    expect(toFeed(lastInside + 1000, VIEW, spacers)).toBeCloseTo(30_003_000 - VIEW + 1000 / spacers.scale, 0);
  });
});
