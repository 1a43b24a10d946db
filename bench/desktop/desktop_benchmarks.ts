// The real binary under Xvfb: start-up against an empty web view page started the same way, the bridge's round
// trip, and warm reopens of a folder against a C++ floor that reads the same files and cache. The folder's listing
// alone is listing_benchmarks.ts.
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { loadFixtures } from "../../e2e/desktop/page_fixtures.ts";
import { run } from "../../e2e/desktop/processes.ts";
import { makeThrowAwayHome, type TestHome } from "../../e2e/desktop/test_home.ts";
import { EMPTY_PAGE, FIXTURES_BUNDLE, FS_FLOOR } from "../paths.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { appWindow } from "./app_window.ts";
import { launchBenchApp, type BenchApp } from "./driven_app.ts";
import { writeNoteFolder } from "./note_folder.ts";
import { seedCacheScript } from "./seed_cache.ts";
import { processStartEpochMs } from "./process_tree.ts";
import { WATCH_INDEXING } from "./watch_indexing.ts";

const APP_PAGE = "velumark://localhost/app/";
const BRIDGE = { batches: 100, perBatch: 20 };
// The cold pass waits between its batches of reads, so it is long: one of it at 10k, then the warm reopens; the
// 50k folder's cache is written without the pauses.
const REOPEN = [
  { notes: 10_000, warmRuns: 5, targetMs: 500, floorRatio: 3 },
  { notes: 50_000, warmRuns: 3, targetMs: 2000, floorRatio: null },
];
const STARTS = 5;
const START_TARGET = { ms: 500, floorRatio: 1.3 };

// Per-request times in µs, from batches of awaited requests (the page's clock is too coarse for one request).
const BRIDGE_ROUND_TRIP = `
  const [path, batches, perBatch] = args;
  const { invoke } = window.__VELUMARK__;
  const stat = () => invoke("fs.stat", { path });
  // Refused by the permission set after crossing the whole channel: the closest thing to a no-op.
  const noop = () => invoke("app.version").catch(() => undefined);
  const batch = async (call) => {
    const start = performance.now();
    for (let i = 0; i < perBatch; i++) await call();
    return ((performance.now() - start) * 1000) / perBatch;
  };
  await batch(stat);
  await batch(noop);
  const ours = [];
  const reference = [];
  for (let b = 0; b < batches; b++) {
    ours.push(await batch(stat));
    reference.push(await batch(noop));
  }
  return { ours, reference };
`;

// From openFolder until the progress reads {n, n, false}; a cold pass starts without the folder's cached index.
const REOPEN_FOLDER = `${WATCH_INDEXING}
  const [folder, count, cold] = args;
  const fixtures = window.velumarkFixtures;
  const { indexed, stop } = await watchIndexing(fixtures, folder, count, cold);
  // When the new list is shown: the listing's share of the reopen, the cache being read meanwhile.
  const shown = fixtures.get(fixtures.state.snippetList);
  let listed = 0;
  const start = performance.now();
  const stopList = fixtures.state.snippetList.subscribe((list) => {
    if (list !== shown && listed === 0) listed = performance.now() - start;
  });
  await fixtures.state.openFolder(folder, folder.split("/").pop(), folder);
  await indexed;
  const ms = performance.now() - start;
  stop();
  stopList();
  await fixtures.searchIndex.saveToIndexedDB();
  return { ms, listed };
`;

// The serialized index the cache holds, as the page last saved it.
const CACHED_INDEX = `return window.velumarkFixtures.searchIndex.exportIndex();`;

// The page's first contentful paint (or, where the web view reports none a second after loading, its load end), in epoch ms.
const FIRST_PAINT = `
  const deadline = Date.now() + 20000;
  const paint = () => performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint");
  const loadedLongAgo = () => performance.timing.loadEventEnd > 0 && Date.now() - performance.timing.loadEventEnd > 1000;
  while (!paint() && !loadedLongAgo() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  const timing = performance.timing;
  const entry = paint();
  return {
    navigationStart: timing.navigationStart,
    paint: entry ? performance.timeOrigin + entry.startTime : timing.loadEventEnd,
    source: entry ? "first-contentful-paint" : "loadEventEnd",
  };
`;

interface Painted {
  navigationStart: number;
  paint: number;
  source: string;
}

const rows: ResultRow[] = [];
// Both started by WebDriver as a new process and timed from the kernel's record of that start to the first paint,
// found by the same script, in turns: the application, then the empty page in a window of the application's size.
async function startUp(home: TestHome): Promise<void> {
  const ours: number[] = [];
  const floor: number[] = [];
  const landings: number[] = [];
  const pageLoads: number[] = [];
  const sources = new Set<string>();
  let size = { width: 0, height: 0 };
  for (let i = 0; i < STARTS; i++) {
    const app = await launchBenchApp(home);
    try {
      const started = await processStartEpochMs(app.pid);
      const landing = await app.session.run<Painted>(FIRST_PAINT);
      await app.session.navigate(APP_PAGE);
      const page = await app.session.run<Painted>(FIRST_PAINT);
      sources.add(`app page: ${page.source}`);
      landings.push(landing.paint - started);
      // The shell's own start-up (to the first navigation) plus the application page's load to its paint.
      pageLoads.push(page.paint - page.navigationStart);
      ours.push(landing.navigationStart - started + (page.paint - page.navigationStart));
      size = await appWindow(home, app);
    } finally {
      await app.quit();
    }
    const empty = await launchBenchApp(home, EMPTY_PAGE, ["--automation", String(size.width), String(size.height)]);
    try {
      const started = await processStartEpochMs(empty.pid);
      const painted = await empty.session.run<Painted>(FIRST_PAINT);
      floor.push(painted.paint - started);
      sources.add(`empty page: ${painted.source}`);
    } finally {
      await empty.quit();
    }
  }
  const summary = summarize(ours);
  const reference = summarize(floor);
  rows.push({
    id: "start-up",
    figure: "start-up to the application page's first paint",
    unit: "ms",
    ours: summary,
    reference: { name: `empty web view page, ${size.width}×${size.height} window`, value: reference },
    target: {
      text: `≤ ${START_TARGET.floorRatio}× the empty page and ≤ ${START_TARGET.ms} ms`,
      met: summary.median <= START_TARGET.ms && summary.median <= START_TARGET.floorRatio * reference.median,
    },
    note:
      `both started by WebDriver; process start from /proc (10 ms ticks) to paint (${[...sources].join(", ")}); ` +
      `app page = shell start-up to its first navigation + the page's own load to paint (median ${summarize(pageLoads).median.toFixed(0)} ms); ` +
      `the landing page alone: median ${summarize(landings).median.toFixed(0)} ms; ${STARTS} starts of each, in turns`,
  });
  console.log(`start-up: ${summary.median.toFixed(0)} ms vs empty page ${reference.median.toFixed(0)} ms`);
}

interface Reopened {
  ms: number;
  /** When the folder's new list was shown. */
  listed: number;
}

/** The C++ floor's time: the folder's readdir + stat, then reading the file whole if one is given. */
async function floorMs(folder: string, file?: string): Promise<number> {
  const [, , ms] = (await run(FS_FLOOR, file === undefined ? [folder] : [folder, file])).trim().split(" ");
  return Number(ms);
}

// Warm reopens of an unchanged folder, in turns with the floor: its names and times, and the cached index's bytes.
async function warmReopen(
  app: BenchApp,
  home: TestHome,
  folder: string,
  { notes, warmRuns, targetMs, floorRatio }: (typeof REOPEN)[number],
): Promise<void> {
  const size = `${notes / 1000}k`;
  let made: string;
  if (floorRatio === null) {
    const started = Date.now();
    await app.runLong<number>(seedCacheScript("list.length"), folder);
    made = `cache written without the pass's pauses in ${((Date.now() - started) / 1000).toFixed(0)} s`;
  } else {
    const cold = await app.runLong<Reopened>(REOPEN_FOLDER, folder, notes, true);
    made = `after one cold pass of ${(cold.ms / 1000).toFixed(0)} s`;
  }
  const indexFile = join(home.path, `cached index ${size}.json`);
  const cached = await app.runLong<string>(CACHED_INDEX);
  await writeFile(indexFile, cached);
  const warm: number[] = [];
  const listed: number[] = [];
  const floor: number[] = [];
  for (let i = 0; i < warmRuns; i++) {
    const reopened = await app.runLong<Reopened>(REOPEN_FOLDER, folder, notes, false);
    warm.push(reopened.ms);
    listed.push(reopened.listed);
    floor.push(await floorMs(folder, indexFile));
  }
  const summary = summarize(warm);
  const reference = summarize(floor);
  const withinFloor = floorRatio === null || summary.median <= floorRatio * reference.median;
  rows.push({
    id: `warm-reopen-${size}`,
    figure: `reopen an unchanged ${size}-note folder (warm)`,
    unit: "ms",
    ours: summary,
    reference: { name: "C++ readdir + stat + read of the cached index", value: reference },
    target: {
      text: floorRatio === null ? `≤ ${targetMs} ms` : `≤ ${targetMs} ms and ≤ ${floorRatio}× the floor`,
      met: summary.median <= targetMs && withinFloor,
    },
    note:
      `openFolder to indexingProgress {n, n, false}, the list shown after ${summarize(listed).median.toFixed(0)} ms (median); ` +
      `${warmRuns} warm reopens in turns with the floor, ${made}; ` +
      `the floor reads the ${(Buffer.byteLength(cached) / 2 ** 20).toFixed(1)} MB the page caches, written to a file`,
  });
  console.log(`reopen ${size}: ${summary.median.toFixed(0)} ms warm, floor ${reference.median.toFixed(0)} ms`);
}

async function inPage(home: TestHome, folders: Map<number, string>): Promise<void> {
  const app = await launchBenchApp(home);
  try {
    await app.session.navigate(APP_PAGE);
    await loadFixtures(app.session, FIXTURES_BUNDLE);
    const statPath = folders.get(REOPEN[0]?.notes ?? 0) ?? "";
    const bridge = await app.runLong<{ ours: number[]; reference: number[] }>(
      BRIDGE_ROUND_TRIP,
      statPath,
      BRIDGE.batches,
      BRIDGE.perBatch,
    );
    const stat = summarize(bridge.ours);
    const noop = summarize(bridge.reference);
    rows.push({
      id: "bridge-round-trip",
      figure: "bridge round trip, fs.stat",
      unit: "µs",
      ours: stat,
      reference: { name: "refused app.version", value: noop },
      target: { text: "≤ 1.5× no-op, no-op ≤ 100 µs", met: stat.median <= 1.5 * noop.median && noop.median <= 100 },
      note: `${BRIDGE.batches} batches of ${BRIDGE.perBatch} awaited requests`,
    });
    console.log(`bridge: ${stat.median.toFixed(0)} µs vs ${noop.median.toFixed(0)} µs`);

    for (const reopen of REOPEN) await warmReopen(app, home, folders.get(reopen.notes) ?? "", reopen);
  } finally {
    await app.quit();
  }
}

const display = await startDisplay();
const homes: TestHome[] = [];
try {
  const startHome = await makeThrowAwayHome(display.name);
  homes.push(startHome);
  await startUp(startHome);
  await saveRows("desktop", rows);

  const home = await makeThrowAwayHome(display.name);
  homes.push(home);
  const folders = new Map<number, string>();
  for (const { notes } of REOPEN) {
    const folder = join(home.path, `Notes ${notes / 1000}k`);
    await writeNoteFolder(folder, notes);
    folders.set(notes, folder);
  }
  await inPage(home, folders);
  await saveRows("desktop", rows);
} finally {
  await Promise.all(homes.map((home) => home.remove()));
  await display.close();
}
