// Browsers lay boxes out in 1/64 px units, so nothing may be taller than about 33.5 million px, and a zoomed page
// reaches that sooner. A feed taller than this keeps its drawn cards at their own heights and shrinks the spacers
// around them in proportion, so that every card stays within scrolling reach.
export const MAX_SCROLL_HEIGHT_PX = 8_000_000;

/** The drawn block between its spacers: where it lies in the feed, and how much the spacers were shrunk. */
export interface Spacers {
  spaceAbove: number;
  spaceBelow: number;
  blockTop: number;
  blockBottom: number;
  scale: number;
}

/** The spacers around the block of drawn entries from `blockTop` to `blockBottom` of a feed `height` tall. */
export function spacersFor(height: number, blockTop: number, blockBottom: number): Spacers {
  const block = blockBottom - blockTop;
  const scale = height <= MAX_SCROLL_HEIGHT_PX ? 1 : Math.max(MAX_SCROLL_HEIGHT_PX - block, 1) / (height - block);
  return { spaceAbove: blockTop * scale, spaceBelow: (height - blockBottom) * scale, blockTop, blockBottom, scale };
}

/**
 * The place in the feed shown at the top of a view `viewHeight` tall, `y` px into the scroll area's content. Within the
 * block the two agree px for px; a view that reaches into a spacer takes the place that spacer stands for, measured
 * from the view's bottom edge below the block, so that the end of the scroll range is the end of the feed.
 */
export function toFeed(y: number, viewHeight: number, spacers: Spacers): number {
  const intoBlock = y - spacers.spaceAbove;
  const block = spacers.blockBottom - spacers.blockTop;
  if (intoBlock < 0) return y / spacers.scale;
  const pastBlock = intoBlock + viewHeight - block;
  if (pastBlock <= 0) return spacers.blockTop + intoBlock;
  return spacers.blockBottom + pastBlock / spacers.scale - viewHeight;
}

/** Where the view's top goes in the scroll area's content to show `feedY` of the feed at its top, drawn in the block. */
export function toScroll(feedY: number, spacers: Spacers): number {
  return spacers.spaceAbove + feedY - spacers.blockTop;
}
