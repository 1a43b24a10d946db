// Benchmarks 3–6 on the real binary under Xvfb: bridge round trip, folder listing, reopen and start-up.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { run } from "../../e2e/desktop/processes.ts";
import { FIXTURES_BUNDLE, FS_FLOOR } from "../paths.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchBenchApp, makeBenchHome, type BenchHome } from "./driven_app.ts";
import { writeNoteFolder } from "./note_folder.ts";
import { processStartEpochMs } from "./process_tree.ts";

const APP_PAGE = "velumark://localhost/app/";
const BRIDGE = { batches: 100, perBatch: 20 };
const LISTING = [
  { notes: 10_000, runs: 3, targetMs: 1000 },
  { notes: 50_000, runs: 1, targetMs: null },
];
// The cold pass waits between its batches of reads, so it is long: one of it, then the warm reopens.
const REOPEN = { notes: 10_000, warmRuns: 3, targetMs: 500 };
const STARTS = 5;
const START_TARGET_MS = 500;

const LOAD_FIXTURES = `(0, eval)(args[0]);`;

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

const LIST = `
  const fixtures = window.velumarkFixtures;
  await fixtures.getStorage();
  const start = performance.now();
  const list = await new fixtures.SnippetService(args[0]).listSnippetRecords();
  return { ms: performance.now() - start, count: list.length };
`;

// From openFolder until the progress reads {n, n, false}; a cold pass starts without the folder's cached index.
const REOPEN_FOLDER = `
  const [folder, count, cold] = args;
  const fixtures = window.velumarkFixtures;
  await fixtures.getStorage();
  if (cold) await fixtures.clearSearchCache(new fixtures.SnippetService(folder).name());
  fixtures.indexingProgress.set({ total: 0, indexed: 0, isIndexing: false });
  let stop = () => undefined;
  const indexed = new Promise((resolve) => {
    stop = fixtures.indexingProgress.subscribe((p) => {
      if (p.total === count && p.indexed === count && !p.isIndexing) resolve();
    });
  });
  const start = performance.now();
  await fixtures.state.openFolder(folder, folder.split("/").pop(), folder);
  await indexed;
  const ms = performance.now() - start;
  stop();
  await fixtures.searchIndex.saveToIndexedDB();
  return ms;
`;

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

const rows: ResultRow[] = [];
async function startUp(home: BenchHome): Promise<void> {
  const ours: number[] = [];
  const reference: number[] = [];
  const pageLoads: number[] = [];
  const sources = new Set<string>();
  for (let i = 0; i < STARTS; i++) {
    const app = await launchBenchApp(home);
    try {
      const started = await processStartEpochMs(app.pid);
      const landing = await app.session.run<{ navigationStart: number; paint: number; source: string }>(FIRST_PAINT);
      await app.session.navigate(APP_PAGE);
      const page = await app.session.run<{ navigationStart: number; paint: number; source: string }>(FIRST_PAINT);
      sources.add(`landing: ${landing.source}`).add(`app page: ${page.source}`);
      reference.push(landing.paint - started);
      // The shell's own start-up (to the first navigation) plus the application page's load to its paint.
      pageLoads.push(page.paint - page.navigationStart);
      ours.push(landing.navigationStart - started + (page.paint - page.navigationStart));
    } finally {
      await app.quit();
    }
  }
  const summary = summarize(ours);
  rows.push({
    id: 6,
    figure: "start-up to the application page's first paint",
    unit: "ms",
    ours: summary,
    reference: { name: "landing page", value: summarize(reference) },
    target: { text: `≤ ${START_TARGET_MS} ms`, met: summary.median <= START_TARGET_MS },
    note:
      `process start from /proc (10 ms ticks) to paint (${[...sources].join(", ")}); app page = shell start-up to its first navigation ` +
      `(under WebDriver, which starts the app) + the page's own load to paint (median ${summarize(pageLoads).median.toFixed(0)} ms)`,
  });
}

async function inPage(home: BenchHome, folders: Map<number, string>): Promise<void> {
  const app = await launchBenchApp(home);
  try {
    await app.session.navigate(APP_PAGE);
    await app.session.run(LOAD_FIXTURES, await readFile(FIXTURES_BUNDLE, "utf8"));
    const statPath = folders.get(REOPEN.notes) ?? "";
    const bridge = await app.runLong<{ ours: number[]; reference: number[] }>(BRIDGE_ROUND_TRIP, statPath, BRIDGE.batches, BRIDGE.perBatch);
    const stat = summarize(bridge.ours);
    const noop = summarize(bridge.reference);
    rows.push({
      id: 3,
      figure: "bridge round trip, fs.stat",
      unit: "µs",
      ours: stat,
      reference: { name: "refused app.version", value: noop },
      target: { text: "≤ 1.5× no-op, no-op ≤ 100 µs", met: stat.median <= 1.5 * noop.median && noop.median <= 100 },
      note: `${BRIDGE.batches} batches of ${BRIDGE.perBatch} awaited requests`,
    });
    console.log(`bridge: ${stat.median.toFixed(0)} µs vs ${noop.median.toFixed(0)} µs`);

    for (const { notes, runs, targetMs } of LISTING) {
      const folder = folders.get(notes) ?? "";
      const ours: number[] = [];
      const floor: number[] = [];
      let listed = 0;
      for (let i = 0; i < runs; i++) {
        const listing = await app.runLong<{ ms: number; count: number }>(LIST, folder);
        listed = listing.count;
        ours.push(listing.ms);
        const [, ms] = (await run(FS_FLOOR, [folder])).trim().split(" ");
        floor.push(Number(ms));
      }
      const summary = summarize(ours);
      rows.push({
        id: 4,
        figure: `open a ${notes / 1000}k-note folder: listSnippetRecords`,
        unit: "ms",
        ours: summary,
        reference: { name: "C++ readdir + stat", value: summarize(floor) },
        target: targetMs === null ? { text: "—", met: true } : { text: `≤ ${targetMs} ms`, met: summary.median <= targetMs },
        note: `${listed} records`,
      });
      console.log(`listing ${notes}: ${summary.median.toFixed(0)} ms`);
    }

    const folder = folders.get(REOPEN.notes) ?? "";
    const cold = [await app.runLong<number>(REOPEN_FOLDER, folder, REOPEN.notes, true)];
    const warm: number[] = [];
    for (let i = 0; i < REOPEN.warmRuns; i++) warm.push(await app.runLong<number>(REOPEN_FOLDER, folder, REOPEN.notes, false));
    const summary = summarize(warm);
    rows.push({
      id: 5,
      figure: `reopen an unchanged ${REOPEN.notes / 1000}k-note folder (warm)`,
      unit: "ms",
      ours: summary,
      reference: { name: "cold first pass", value: summarize(cold) },
      target: { text: `≤ ${REOPEN.targetMs} ms`, met: summary.median <= REOPEN.targetMs },
      note: `openFolder to indexingProgress {n, n, false}; ${REOPEN.warmRuns} warm reopens after one cold pass`,
    });
    console.log(`reopen: ${summary.median.toFixed(0)} ms warm, ${summarize(cold).median.toFixed(0)} ms cold`);
  } finally {
    await app.quit();
  }
}

const display = await startDisplay();
const homes: BenchHome[] = [];
try {
  const startHome = await makeBenchHome(display.name);
  homes.push(startHome);
  await startUp(startHome);
  await saveRows("3_desktop", rows);

  const home = await makeBenchHome(display.name);
  homes.push(home);
  const folders = new Map<number, string>();
  for (const { notes } of LISTING) {
    const folder = join(home.path, `Notes ${notes / 1000}k`);
    await writeNoteFolder(folder, notes);
    folders.set(notes, folder);
  }
  await inPage(home, folders);
  await saveRows("3_desktop", rows);
} finally {
  await Promise.all(homes.map((home) => home.remove()));
  await display.close();
}
