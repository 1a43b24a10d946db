// Browsers lay boxes out in 1/64 px units, so nothing may be taller than about 33.5 million px, and a zoomed page
// reaches that sooner. A feed taller than this keeps its drawn cards at their own heights and shrinks the spacers
// around them in proportion, so that every card stays within scrolling reach.
export const MAX_SCROLL_HEIGHT_PX = 8_000_000;

/** Entries [start, end) drawn one after another, lying from `top` to `bottom` px of the feed. */
export interface DrawnRun {
  start: number;
  end: number;
  top: number;
  bottom: number;
}

/**
 * The drawn runs in feed order and the spacers that stand for the rest of a feed `height` tall: `gaps[k]` px of
 * scroll range before run k, the last one after the last run. A spacer maps its part of the feed in proportion.
 */
export interface Spacers {
  runs: DrawnRun[];
  gaps: number[];
  height: number;
}

/** The spacers around `runs`, all at one scale: 1, or what keeps the whole within MAX_SCROLL_HEIGHT_PX. */
export function spacersFor(height: number, runs: DrawnRun[]): Spacers {
  const drawn = runs.reduce((sum, run) => sum + run.bottom - run.top, 0);
  const scale = height <= MAX_SCROLL_HEIGHT_PX ? 1 : Math.max(MAX_SCROLL_HEIGHT_PX - drawn, 1) / (height - drawn);
  const gaps = runs.map((run, k) => (run.top - (runs[k - 1]?.bottom ?? 0)) * scale);
  gaps.push((height - (runs.at(-1)?.bottom ?? 0)) * scale);
  return { runs, gaps, height };
}

/** The length of the scroll range the spacers and runs make together. */
export function scrollLength(spacers: Spacers): number {
  return runStart(spacers, spacers.runs.length);
}

/** Where run k starts in the scroll range; for k past the last run, where the range ends. */
export function runStart(spacers: Spacers, k: number): number {
  let at = 0;
  for (let j = 0; j < k; j++) at += (spacers.gaps[j] ?? 0) + runLength(spacers.runs[j]);
  return at + (spacers.gaps[k] ?? 0);
}

/**
 * The place in the feed shown at the top of a view `viewHeight` tall, `y` px into the scroll range. Within a run the
 * two agree px for px; a spacer stands for its part of the feed. A view that reaches into the last spacer takes the
 * place it shows there, measured from the view's bottom edge, so that the end of the scroll range is the end of the feed.
 */
export function toFeed(y: number, viewHeight: number, spacers: Spacers): number {
  const { runs, gaps, height } = spacers;
  let scroll = 0;
  let feed = 0;
  for (let k = 0; k < runs.length; k++) {
    const run = runs[k] as DrawnRun;
    const gap = gaps[k] ?? 0;
    if (gap > 0 && y < scroll + gap) return feed + ((y - scroll) * (run.top - feed)) / gap;
    scroll += gap;
    const past = y + viewHeight - (scroll + runLength(run));
    if (k === runs.length - 1 && past > 0) {
      const after = gaps[k + 1] ?? 0;
      return run.bottom + (after > 0 ? (past * (height - run.bottom)) / after : past) - viewHeight;
    }
    if (y < scroll + runLength(run)) return run.top + (y - scroll);
    scroll += runLength(run);
    feed = run.bottom;
  }
  return y;
}

/** Where the view's top goes in the scroll range to show `feedY` of the feed at its top, `feedY` lying in run k. */
export function toScroll(feedY: number, spacers: Spacers, k = runOf(feedY, spacers)): number {
  const run = spacers.runs[k];
  return run ? runStart(spacers, k) + feedY - run.top : feedY;
}

/** The run that holds `feedY`, else the last one before it. */
export function runOf(feedY: number, spacers: Spacers): number {
  let k = 0;
  while (k < spacers.runs.length - 1 && (spacers.runs[k + 1] as DrawnRun).top <= feedY) k += 1;
  return k;
}

/**
 * The spacers with run k starting at `start` of the scroll range, so that what a view shows there stays where it
 * is: the spacer before the run gives or takes the difference. The scroll range grows no longer than `longest`: the
 * last spacer gives way first, then the one before the run. A spacer before the feed's first entry, or after its
 * last, stays empty.
 */
export function placeRun(spacers: Spacers, k: number, start: number, longest = Infinity): Spacers {
  const gaps = [...spacers.gaps];
  const run = spacers.runs[k];
  const canTake = run !== undefined && !(k === 0 && run.start === 0);
  if (canTake) gaps[k] = Math.max(0, (gaps[k] ?? 0) + start - runStart(spacers, k));
  const placed = { ...spacers, gaps };
  let over = scrollLength(placed) - longest;
  const last = gaps.length - 1;
  if (over > 0) {
    const given = Math.min(over, gaps[last] ?? 0);
    gaps[last] = (gaps[last] ?? 0) - given;
    over -= given;
  }
  if (over > 0 && canTake) gaps[k] = Math.max(0, (gaps[k] ?? 0) - over);
  return placed;
}

function runLength(run: DrawnRun | undefined): number {
  return run ? run.bottom - run.top : 0;
}
