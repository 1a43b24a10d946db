// Memory is measured one way in every row: after the page has settled, as the median of a few PSS samples of
// the whole process tree; a feed is measured again after it was scrolled through once.
import { summarize, type Summary } from "../timing.ts";
import type { BenchApp } from "./driven_app.ts";
import { processTree, totalPssMb } from "./process_tree.ts";

// Quiet past the index's debounced save and the collector's timers.
const QUIET_MS = 5000;
const SAMPLES = 5;
const SAMPLE_GAP_MS = 1000;
// One step of the full scroll stops waiting for its cards' texts after this long.
const STEP_WAIT_MS = 5000;
// A 50k-note feed is tens of thousands of steps: past this the measure is taken where the scroll got to.
const FULL_SCROLL_LIMIT_MS = 5 * 60_000;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// The feed's cards near the view (the band the feed loads, 500 px beyond each edge), found by bisection
// since the cards stack in order; a feed that draws every card has thousands of them.
const NEAR_VIEW = `
  const nearView = () => {
    const area = document.querySelector(".content-panel-inner");
    if (!area) return [];
    const box = area.getBoundingClientRect();
    const cards = area.getElementsByClassName("snippet-card");
    let low = 0;
    let high = cards.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (cards[middle].getBoundingClientRect().bottom <= box.top - 500) low = middle + 1;
      else high = middle;
    }
    const near = [];
    for (let i = low; i < cards.length && cards[i].getBoundingClientRect().top < box.bottom + 500; i++) near.push(cards[i]);
    return near;
  };
  const unread = () => nearView().filter((card) => card.querySelector(".loading")).length;
`;

// Settled: no indexing pass runs and no card near the view waits for its text.
const PAGE_SETTLED = `
  ${NEAR_VIEW}
  const deadline = Date.now() + 120000;
  const indexing = () => document.querySelector(".search-box input")?.placeholder.startsWith("Indexing") ?? false;
  while (indexing() || unread() > 0) {
    if (Date.now() > deadline) {
      const waiting = nearView().filter((card) => card.querySelector(".loading")).map((card) => card.dataset.snippetKey);
      throw new Error(\`the page did not settle in time: indexing \${indexing()}, near the view \${nearView().length} cards, unread: \${waiting.join(", ")}\`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
`;

// From the top to the bottom of the feed, a step of the view's height plus the loading band at a time, so
// every card passes through the band; each step waits until the cards near the view show their texts. The
// feed's scroll event and its settling run before the next frame's callbacks, so one frame shows the step.
const SCROLL_THROUGH = `
  ${NEAR_VIEW}
  const [stepWaitMs, limitMs] = args;
  const area = document.querySelector(".content-panel-inner");
  let frames = 0;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(frames++)));
  const started = performance.now();
  let steps = 0;
  let slowSteps = 0;
  area.scrollTop = 0;
  for (;;) {
    await frame();
    const deadline = performance.now() + stepWaitMs;
    while ((nearView().length === 0 || unread() > 0) && performance.now() < deadline) await frame();
    if (performance.now() >= deadline) slowSteps++;
    const atBottom = area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
    if (atBottom || performance.now() - started > limitMs) {
      const reached = (area.scrollTop + area.clientHeight) / area.scrollHeight;
      return { steps, slowSteps, frames, atBottom, reached, ms: performance.now() - started, scrollHeight: area.scrollHeight };
    }
    area.scrollTop += area.clientHeight + 900;
    steps++;
  }
`;

/** The median and 95th percentile of PSS samples of the process and its children, after a quiet time. */
export async function settledPss(pid: number): Promise<Summary> {
  await sleep(QUIET_MS);
  const samples: number[] = [];
  for (let i = 0; i < SAMPLES; i++) {
    if (i > 0) await sleep(SAMPLE_GAP_MS);
    samples.push(await totalPssMb(await processTree(pid)));
  }
  return summarize(samples);
}

/** The application's memory once its page has settled. */
export async function settledAppPss(app: BenchApp): Promise<Summary> {
  await app.runLong(PAGE_SETTLED);
  return settledPss(app.pid);
}

/** How the scroll through the whole feed went. */
export interface FullScroll {
  steps: number;
  /** Steps whose cards still waited for their texts when the step gave up waiting. */
  slowSteps: number;
  frames: number;
  atBottom: boolean;
  /** How far down the feed the scroll got, as a share of its height. */
  reached: number;
  ms: number;
  scrollHeight: number;
}

/**
 * The application's memory with its feed settled, then again after scrolling the whole feed once;
 * `whileSettled` runs between the two, on the feed as it was opened.
 */
export async function feedPss(
  app: BenchApp,
  whileSettled: () => Promise<void>,
): Promise<{ settled: Summary; scrolled: Summary; scroll: FullScroll }> {
  const settled = await settledAppPss(app);
  await whileSettled();
  const scroll = await app.runLong<FullScroll>(SCROLL_THROUGH, STEP_WAIT_MS, FULL_SCROLL_LIMIT_MS);
  const scrolled = await settledAppPss(app);
  return { settled, scrolled, scroll };
}

/** What the full scroll note says about how it went. */
export function describeScroll(scroll: FullScroll): string {
  const end = scroll.atBottom
    ? "to the bottom"
    : `${(100 * scroll.reached).toFixed(0)} % of the way down (stopped at the ${FULL_SCROLL_LIMIT_MS / 60_000} min limit)`;
  return (
    `scrolled ${end} of ${(scroll.scrollHeight / 1e6).toFixed(1)} Mpx in ${scroll.steps} steps, ${(scroll.ms / 1000).toFixed(0)} s, ` +
    `${(scroll.frames / Math.max(1, scroll.steps)).toFixed(1)} frames a step (${scroll.slowSteps} steps left cards unread after ${STEP_WAIT_MS / 1000} s)`
  );
}
