// Memory is measured one way in every row: after the page has settled, as the median of a few PSS samples of
// the whole process tree; a feed is measured again after it was scrolled through once.
import { summarize, type Summary } from "../timing.ts";
import type { BenchApp } from "./driven_app.ts";
import { oomReports, processTree, totalPssMb, webProcesses } from "./process_tree.ts";

// Quiet past the index's debounced save and the collector's timers.
const QUIET_MS = 5000;
const SAMPLES = 5;
const SAMPLE_GAP_MS = 1000;
// One step of the full scroll stops waiting for its cards' texts after this long.
const STEP_WAIT_MS = 5000;
// A 50k-note feed is tens of thousands of steps: past this the measure is taken where the scroll got to.
export const FULL_SCROLL_LIMIT_MS = 30 * 60_000;
// The share of a shrunk feed's scale a step counts on, and how it follows the steps that skipped cards.
const MARGIN = { most: 0.8, least: 0.2, cut: 0.8, growth: 1.05, cleanSteps: 100 };
// How often the scroll samples the web process's memory.
const SAMPLE_EVERY_MS = 10_000;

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

// One step of the scroll from the top to the bottom of the feed; the step waits until the cards near the view
// show their texts. The feed's scroll event and its settling run before the next frame's callbacks, so one frame
// shows the step. Every card must pass through the loading band: where nothing is shrunk, a step of the view's
// height plus the band does it. A feed taller than the scroll area's limit shrinks the spacers around its drawn
// cards by a scale, so the stretch of a step past the drawn cards moves the feed further, by 1/scale: that stretch is
// cut by the scale, estimated from the entries' mean height, times a margin. A step after which the band's last
// card is no longer drawn skipped cards: the view then goes back up in moves of the band's width, which stay
// within the drawn cards and so move the feed px for px, until that card is drawn again.
const SCROLL_STEP = `
  ${NEAR_VIEW}
  const [first, stepWaitMs, entries, meanEntryPx, margin] = args;
  const area = document.querySelector(".content-panel-inner");
  let frames = 0;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(frames++)));
  const drawn = () => [...area.getElementsByClassName("feed-entry")];
  const blockPx = (list) => (list.length === 0 ? 0 : list.at(-1).getBoundingClientRect().bottom - list[0].getBoundingClientRect().top);
  const before = drawn();
  const mean = meanEntryPx > 0 ? meanEntryPx : blockPx(before) / Math.max(1, before.length);
  const feedPx = entries * mean;
  const scale = feedPx <= area.scrollHeight ? 1 : Math.max(0.001, (area.scrollHeight - blockPx(before)) / (feedPx - blockPx(before)));
  const stepPx = scale >= 1 ? area.clientHeight + 900 : Math.max(100, Math.floor(500 + (area.clientHeight + 500) * scale * margin));
  const last = nearView().at(-1)?.dataset.snippetKey ?? "";
  let slow = false;
  const shown = async () => {
    await frame();
    const deadline = performance.now() + stepWaitMs;
    while ((nearView().length === 0 || unread() > 0) && performance.now() < deadline) await frame();
    slow ||= performance.now() >= deadline;
  };
  const lastDrawn = () => last === "" || area.querySelector(\`.snippet-card[data-snippet-key="\${CSS.escape(last)}"]\`) !== null;
  if (first) area.scrollTop = 0;
  else area.scrollTop += stepPx;
  await shown();
  const gap = !first && !lastDrawn();
  for (let back = 0; gap && !lastDrawn() && back < 100; back++) {
    area.scrollTop -= 500;
    await shown();
  }
  const after = drawn();
  const atBottom = area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
  return {
    frames, slow, stepPx, gap, atBottom, blockPx: blockPx(after), entries: after.length,
    reached: (area.scrollTop + area.clientHeight) / area.scrollHeight, scrollHeight: area.scrollHeight,
  };
`;

interface ScrollStep {
  frames: number;
  slow: boolean;
  stepPx: number;
  /** Whether the step left the band's last card behind undrawn, so that the view went back up to it. */
  gap: boolean;
  atBottom: boolean;
  reached: number;
  scrollHeight: number;
  /** The drawn entries' height and count after the step. */
  blockPx: number;
  entries: number;
}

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

/** Waits until no indexing pass runs and no card near the view waits for its text. */
export async function pageSettled(app: BenchApp): Promise<void> {
  await app.runLong(PAGE_SETTLED);
}

/** The application's memory once its page has settled. */
export async function settledAppPss(app: BenchApp): Promise<Summary> {
  await pageSettled(app);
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
  /** The web process's largest PSS sampled during the scroll, in MB. */
  peakWebMb: number;
  /** The shortest step, in px of the scroll area. */
  smallestStepPx: number;
  /** Steps that left the band's last card behind undrawn, and went back up to it. */
  gaps: number;
  /** Why the scroll ended early when a step failed: the error and what became of the web process. */
  lost: string | null;
}

/** A step's command failed: whether the web process is still there, and what the kernel said of it. */
async function whatWasLost(app: BenchApp, error: unknown, lastWebMb: number): Promise<string> {
  const web = await webProcesses(await processTree(app.pid));
  const kernel = await oomReports();
  const process =
    web.length > 0 ? "the web process still runs" : `the web process is gone (its last PSS ${lastWebMb.toFixed(0)} MB)`;
  return `${String(error).slice(0, 160)}; ${process}; kernel out-of-memory reports: ${kernel}`;
}

/**
 * Scrolls from the top to the bottom of the feed one WebDriver command a step, each bounded by the step's own
 * wait, so that no command outlasts a busy machine's patience; samples the web process's memory on the way.
 */
async function scrollThrough(app: BenchApp, entries: number): Promise<FullScroll> {
  const started = Date.now();
  const scroll: FullScroll = {
    steps: 0,
    slowSteps: 0,
    frames: 0,
    atBottom: false,
    reached: 0,
    ms: 0,
    scrollHeight: 0,
    peakWebMb: 0,
    smallestStepPx: Number.MAX_SAFE_INTEGER,
    gaps: 0,
    lost: null,
  };
  let lastWebMb = 0;
  let sampledAt = 0;
  let measuredPx = 0;
  let measured = 0;
  let margin: number = MARGIN.most;
  let clean = 0;
  for (let first = true; !scroll.atBottom && Date.now() - started < FULL_SCROLL_LIMIT_MS; first = false) {
    if (Date.now() - sampledAt >= SAMPLE_EVERY_MS) {
      sampledAt = Date.now();
      lastWebMb = await totalPssMb(await webProcesses(await processTree(app.pid)));
      scroll.peakWebMb = Math.max(scroll.peakWebMb, lastWebMb);
    }
    try {
      const mean = measured === 0 ? 0 : measuredPx / measured;
      const step = await app.session.run<ScrollStep>(SCROLL_STEP, first, STEP_WAIT_MS, entries, mean, margin);
      // A step that skipped cards cuts the margin; a long run of steps without gaps lets it grow back.
      clean = step.gap ? 0 : clean + 1;
      if (step.gap) margin = Math.max(MARGIN.least, margin * MARGIN.cut);
      else if (clean % MARGIN.cleanSteps === 0) margin = Math.min(MARGIN.most, margin * MARGIN.growth);
      measuredPx += step.blockPx;
      measured += step.entries;
      if (!first) scroll.smallestStepPx = Math.min(scroll.smallestStepPx, step.stepPx);
      scroll.gaps += step.gap ? 1 : 0;
      scroll.frames += step.frames;
      scroll.slowSteps += step.slow ? 1 : 0;
      scroll.atBottom = step.atBottom;
      scroll.reached = step.reached;
      scroll.scrollHeight = step.scrollHeight;
      if (!first) scroll.steps++;
    } catch (error) {
      scroll.lost = await whatWasLost(app, error, lastWebMb);
      break;
    }
  }
  scroll.ms = Date.now() - started;
  return scroll;
}

/**
 * The application's memory with its feed of `entries` notes settled, then again after scrolling the whole feed once
 * (null when the scroll lost the page); `whileSettled` runs between the two, on the feed as it was opened.
 */
export async function feedPss(
  app: BenchApp,
  entries: number,
  whileSettled: () => Promise<void>,
): Promise<{ settled: Summary; scrolled: Summary | null; scroll: FullScroll }> {
  const settled = await settledAppPss(app);
  await whileSettled();
  const scroll = await scrollThrough(app, entries);
  const scrolled = scroll.lost === null ? await settledAppPss(app) : null;
  return { settled, scrolled, scroll };
}

/** What the full scroll note says about how it went. */
export function describeScroll(scroll: FullScroll): string {
  const end = scroll.atBottom
    ? "to the bottom"
    : `${(100 * scroll.reached).toFixed(0)} % of the way down (${scroll.lost === null ? `stopped at the ${FULL_SCROLL_LIMIT_MS / 60_000} min limit` : "LOST"})`;
  return (
    `scrolled ${end} of ${(scroll.scrollHeight / 1e6).toFixed(1)} Mpx in ${scroll.steps} steps, one command each, ${(scroll.ms / 1000).toFixed(0)} s, ` +
    `${(scroll.frames / Math.max(1, scroll.steps)).toFixed(1)} frames a step (${scroll.slowSteps} steps left cards unread after ${STEP_WAIT_MS / 1000} s), ` +
    `steps of ${scroll.smallestStepPx} px at the shortest, ${scroll.gaps} steps going back up for skipped cards; ` +
    `web process peak ${scroll.peakWebMb.toFixed(0)} MB` +
    (scroll.lost === null ? "" : `; lost: ${scroll.lost}`)
  );
}
