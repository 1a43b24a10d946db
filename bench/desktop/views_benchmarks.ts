// The views at scale on the real binary under Xvfb: memory with 10k and 50k notes open (settled, then after
// one scroll through the whole feed), scrolling both feeds, keystroke to painted results and selecting a far
// note in the list, with the idle page and an empty web view as references; last, the resync a focus gain starts
// after thousands of outside changes in the 50k folder.
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { loadFixtures } from "../../e2e/desktop/page_fixtures.ts";
import { waitFor } from "../../e2e/desktop/processes.ts";
import { makeThrowAwayHome, type TestHome } from "../../e2e/desktop/test_home.ts";
import { xdotool } from "../../e2e/desktop/x_windows.ts";
import { syntheticNotes } from "../corpus.ts";
import { FIXTURES_BUNDLE } from "../paths.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize, type Summary } from "../timing.ts";
import { launchOn } from "./app_on_folder.ts";
import { appWindow } from "./app_window.ts";
import { launchBenchApp, type BenchApp } from "./driven_app.ts";
import { openEmptyPage } from "./empty_page.ts";
import { describeScroll, feedPss, FULL_SCROLL_LIMIT_MS, settledAppPss, settledPss } from "./memory.ts";
import { writeNoteFolder } from "./note_folder.ts";
import { resyncOnFocusRow } from "./resync_on_focus.ts";
import { WATCH_INDEXING } from "./watch_indexing.ts";

const APP_PAGE = "velumark://localhost/app/";
const FOLDERS = [
  { notes: 10_000, aboveIdleMb: 150 },
  { notes: 50_000, aboveIdleMb: 400 },
];
const SCROLL = { idleTicks: 100, steps: 300, stepPx: 120, quietMs: 2500, medianMs: 20, longestMs: 50 };
const TYPING = { notes: 10_000, keys: ["m", "e", "e"], rounds: 10, pauseMs: 300, targetP95Ms: 50 };
const RESYNC_NOTES = 50_000;
const SCROLL_ATTEMPTS = 3;
const SELECT = { notes: 10_000, positions: [9000, 9037, 8963, 9074, 8926, 9111], targetMs: 150 };

// Opens the folder through the fixtures' own modules without its cached index, waits for the indexing pass
// and saves the index, so that the application page reopens the folder from its cache.
const INDEX_COLD = `${WATCH_INDEXING}
  const [folder, count] = args;
  const fixtures = window.velumarkFixtures;
  const { indexed, stop } = await watchIndexing(fixtures, folder, count, true);
  await fixtures.state.openFolder(folder, folder.split("/").pop(), folder);
  await indexed;
  stop();
  await fixtures.searchIndex.saveToIndexedDB();
  // The fixtures' modules are a copy of the application's: what they open, the page's views never show.
  return { listed: fixtures.get(fixtures.state.snippetList).length, cards: document.querySelectorAll(".snippet-card").length };
`;

// A 16 ms timer first alone, then while the feed scrolls a step every 16 ms, then quiet past the index's
// debounced save. A timer callback runs only between tasks, so its delay bounds the longest task the page ran.
const SCROLL_FEED = `
  const [idleTicks, steps, stepPx, quietMs] = args;
  const area = document.querySelector(".content-panel-inner");
  const tick = () => new Promise((resolve) => setTimeout(resolve, 16));
  const idleGaps = [];
  const scrollGaps = [];
  const quietGaps = [];
  await tick();
  let last = performance.now();
  const lap = (gaps) => {
    const now = performance.now();
    gaps.push(Math.max(0, now - last - 16));
    last = now;
    return now;
  };
  for (let i = 0; i < idleTicks; i++) {
    await tick();
    lap(idleGaps);
  }
  for (let i = 0; i < steps; i++) {
    area.scrollTop += stepPx;
    await tick();
    lap(scrollGaps);
  }
  const end = performance.now() + quietMs;
  while (lap(quietGaps) < end) await tick();
  return { idleGaps, scrollGaps, quietGaps };
`;

// Times every key typed into the search box from the keydown's time stamp to the frame after the results
// are shown: the search and the views' update run in the input event and its microtasks, then a frame is
// drawn, then a 0 ms timer runs after its paint.
const WATCH_KEYS = `
  window.__keyTimes = [];
  let pending = null;
  const observer = new MutationObserver(() => {
    if (pending) pending.changed = true;
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  window.addEventListener("keydown", (event) => {
    if (event.target.matches(".search-box input")) pending = { down: event.timeStamp, changed: false };
  }, true);
  window.addEventListener("input", (event) => {
    if (!pending) return;
    const key = pending;
    pending = null;
    key.query = event.target.value;
    requestAnimationFrame(() => setTimeout(() => {
      key.ms = performance.now() - key.down;
      window.__keyTimes.push(key);
    }, 0));
  });
`;

// Finds the list row of the note (by its title near where the layout puts it), shows it mid-list and
// returns its centre in the page, with the page's size so the caller can place the pointer.
const SHOW_ROW = `
  const [title, expectedTop] = args;
  const list = document.querySelector(".snippet-list");
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  list.scrollTop = expectedTop - list.clientHeight / 2;
  await frame();
  await frame();
  const listTop = list.getBoundingClientRect().top - list.scrollTop;
  const candidates = [...list.querySelectorAll(".snippet-item")].filter((row) => row.querySelector(".snippet-title").textContent === title);
  if (candidates.length === 0) throw new Error("no list row near " + expectedTop + " px is titled " + title);
  const distance = (row) => Math.abs(row.getBoundingClientRect().top - listTop - expectedTop);
  const row = candidates.sort((a, b) => distance(a) - distance(b))[0];
  row.scrollIntoView({ block: "center" });
  await frame();
  await frame();
  document.querySelector(".content-panel-inner").scrollTop = 0;
  await new Promise((r) => setTimeout(r, 1000));
  const box = row.getBoundingClientRect();
  window.__selectTarget = row;
  return { x: box.left + box.width / 2, y: box.top + box.height / 2, width: innerWidth, height: innerHeight, offset: distance(row) };
`;

// From the click on a list row to the frame after its card rests, with its text, 16 px below the feed's top.
// Each watch has its own number, so that a watch given up on never writes over the next one's outcome.
const WATCH_SELECT = `
  const [key] = args;
  const watch = (window.__selectWatch ?? 0) + 1;
  window.__selectWatch = watch;
  window.__selectClicked = undefined;
  window.__selectOutcome = undefined;
  const report = (outcome) => {
    if (window.__selectWatch === watch) window.__selectOutcome = outcome;
  };
  window.addEventListener("click", (event) => {
    const clicked = event.timeStamp;
    window.__selectClicked = { hitTarget: event.target.closest(".snippet-item") === window.__selectTarget };
    const deadline = performance.now() + 10000;
    const area = document.querySelector(".content-panel-inner");
    const rests = () => {
      const card = area.querySelector(\`.snippet-card[data-snippet-key="\${CSS.escape(key)}"]\`);
      return card && !card.querySelector(".loading") && Math.abs(card.getBoundingClientRect().top - area.getBoundingClientRect().top - 16) <= 1;
    };
    const poll = () => {
      if (rests()) requestAnimationFrame(() => setTimeout(() => report({ ms: performance.now() - clicked }), 0));
      else if (performance.now() > deadline) report({ ms: null });
      else requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);
  }, { capture: true, once: true });
`;

const rows: ResultRow[] = [];
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const mb = (value: number): string => `${value.toFixed(0)} MB`;

/** The idle application page, the size of its window, and every folder indexed and saved for the later runs. */
async function idleAndIndexed(
  home: TestHome,
  folders: Map<number, string>,
): Promise<{ idle: Summary; width: number; height: number }> {
  const app = await launchBenchApp(home);
  try {
    await app.session.navigate(APP_PAGE);
    const idle = await settledAppPss(app);
    const { width, height } = await appWindow(home, app);
    await loadFixtures(app.session, FIXTURES_BUNDLE);
    for (const [notes, folder] of folders) {
      const started = Date.now();
      const opened = await app.runLong<{ listed: number; cards: number }>(INDEX_COLD, folder, notes);
      console.log(
        `indexed ${notes}: ${((Date.now() - started) / 1000).toFixed(0)} s; ${opened.listed} notes listed by the fixtures, ${opened.cards} cards in the page`,
      );
    }
    return { idle, width, height };
  } finally {
    await app.quit();
  }
}

// Alone on the display: the application's processes would share its libraries and lower its PSS.
async function emptyPageFloor(home: TestHome, width: number, height: number): Promise<Summary> {
  const page = await openEmptyPage(home, width, height);
  try {
    return await settledPss(page.pid);
  } finally {
    await page.close();
  }
}

function scrollRow(
  notes: number,
  scrolled: { idleGaps: number[]; scrollGaps: number[]; quietGaps: number[] },
): ResultRow {
  const gaps = summarize(scrolled.scrollGaps);
  const longest = Math.max(...scrolled.scrollGaps, ...scrolled.quietGaps);
  const idle = { median: summarize(scrolled.idleGaps).median, p95: Math.max(...scrolled.idleGaps) };
  return {
    id: `views-scroll-${notes / 1000}k`,
    figure: `scrolling the ${notes / 1000}k-note feed: delay of a 16 ms timer, median / longest`,
    unit: "ms",
    ours: { median: gaps.median, p95: longest },
    reference: { name: "the timer alone on the same page", value: idle },
    target: {
      text: `≤ ${SCROLL.medianMs} ms / ≤ ${SCROLL.longestMs} ms`,
      met: gaps.median <= SCROLL.medianMs && longest <= SCROLL.longestMs,
    },
    note:
      `${SCROLL.steps} steps of ${SCROLL.stepPx} px every 16 ms from the top of a freshly opened feed, then ${SCROLL.quietMs} ms quiet ` +
      `(longest while quiet: ${Math.max(...scrolled.quietGaps).toFixed(0)} ms); the "p95" column holds the longest`,
  };
}

async function folderRows(
  home: TestHome,
  notes: number,
  folder: string,
  idle: Summary,
  aboveIdleMb: number,
): Promise<void> {
  const launched = await launchOn(home, folder);
  const { cards, rows: listRows } = launched;
  let app = launched.app;
  try {
    let scrolled = { idleGaps: [0], scrollGaps: [0], quietGaps: [0] };
    let memory = await feedPss(app, notes, async () => {
      scrolled = await app.runLong<typeof scrolled>(
        SCROLL_FEED,
        SCROLL.idleTicks,
        SCROLL.steps,
        SCROLL.stepPx,
        SCROLL.quietMs,
      );
    });
    // The web view's content process has been seen to die of SIGSEGV mid-scroll, with memory to spare, on older
    // code of the page as on newer: the scroll starts again in a new application, within the scroll's time limit.
    const lostAt: string[] = [];
    const firstStarted = Date.now();
    while (
      memory.scrolled === null &&
      lostAt.length < SCROLL_ATTEMPTS - 1 &&
      Date.now() - firstStarted < FULL_SCROLL_LIMIT_MS
    ) {
      lostAt.push(`${(100 * memory.scroll.reached).toFixed(0)} % (${memory.scroll.lost ?? ""})`);
      console.log(`${notes}: the page was lost at ${lostAt.at(-1) ?? ""}; scrolling again in a new application`);
      await app.quit();
      app = (await launchOn(home, folder)).app;
      const again = await feedPss(app, notes, async () => undefined);
      memory = { ...again, settled: memory.settled };
    }
    if (memory.scrolled === null) lostAt.push(`${(100 * memory.scroll.reached).toFixed(0)} %`);
    const lostNote = lostAt.length === 0 ? "" : `; scrolls that lost the page first: ${lostAt.join("; ")}`;
    const limit = idle.median + aboveIdleMb;
    const target = { text: `≤ idle + ${aboveIdleMb} MB (${mb(limit)})` };
    const reference = { name: "idle application page", value: idle };
    rows.push(
      {
        id: `views-memory-${notes / 1000}k-settled`,
        figure: `memory (PSS, all processes), ${notes / 1000}k-note folder open and indexed, settled`,
        unit: "MB",
        ours: memory.settled,
        reference,
        target: { ...target, met: memory.settled.median <= limit },
        note: `reopened by the application page from its cached index; ${cards} cards and ${listRows} list rows in the page when shown`,
      },
      {
        id: `views-memory-${notes / 1000}k-scrolled`,
        figure: `memory (PSS, all processes), ${notes / 1000}k-note folder open and indexed, after one scroll through the whole feed`,
        unit: "MB",
        // A scroll that lost the page leaves no figure: the row stays, at zero, missed, and says why.
        ours: memory.scrolled ?? { median: 0, p95: 0 },
        reference,
        target: {
          ...target,
          met: memory.scrolled !== null && memory.scroll.atBottom && memory.scrolled.median <= limit,
        },
        note: `${memory.scrolled === null ? "NOT MEASURED: " : memory.scroll.atBottom ? "" : "not the whole feed: "}${describeScroll(memory.scroll)}${lostNote}`,
      },
      scrollRow(notes, scrolled),
    );
    console.log(
      `${notes}: ${mb(memory.settled.median)} settled, ${memory.scrolled === null ? "lost" : mb(memory.scrolled.median)} scrolled through; ${describeScroll(memory.scroll)}`,
    );
  } finally {
    await app.quit();
  }
}

async function typeAndWait(home: TestHome, app: BenchApp, key: string, count: number): Promise<void> {
  await xdotool(home, ["key", key]);
  await waitFor(
    `the key ${key} timed in the page`,
    async () => ((await app.session.run<number>(`return window.__keyTimes.length;`)) >= count ? true : undefined),
    10_000,
  );
}

async function keystrokes(home: TestHome, app: BenchApp): Promise<void> {
  const window = await appWindow(home, app);
  await app.session.click(".search-box input");
  await xdotool(home, ["windowactivate", "--sync", window.id]);
  await xdotool(home, ["windowfocus", "--sync", window.id]);
  await app.session.run(WATCH_KEYS);
  let typed = 0;
  // The first round warms the page's code paths up and is left out.
  for (let round = 0; round <= TYPING.rounds; round++) {
    for (const key of TYPING.keys) {
      await typeAndWait(home, app, key, ++typed);
      await sleep(TYPING.pauseMs);
    }
    await xdotool(home, ["key", "Escape"]);
    await sleep(1000);
  }
  const times = await app.session.run<{ ms: number; query: string; changed: boolean }[]>(`return window.__keyTimes;`);
  const counted = times.slice(TYPING.keys.length);
  const summary = summarize(counted.map((time) => time.ms));
  const unchanged = counted.filter((time) => !time.changed).length;
  const perQuery = [...new Set(counted.map((time) => time.query))]
    .map(
      (query) =>
        `"${query}" ${summarize(counted.filter((time) => time.query === query).map((time) => time.ms)).p95.toFixed(0)} ms`,
    )
    .join(", ");
  rows.push({
    id: `views-keystroke-${TYPING.notes / 1000}k`,
    figure: `keystroke to painted results in the search box, ${TYPING.notes / 1000}k notes`,
    unit: "ms",
    ours: summary,
    target: { text: `p95 ≤ ${TYPING.targetP95Ms} ms`, met: summary.p95 <= TYPING.targetP95Ms },
    note:
      `real keys (xdotool) "${TYPING.keys.join("")}" one by one, ${TYPING.rounds} rounds after a warm-up one (${times
        .slice(0, 3)
        .map((time) => time.ms.toFixed(0))
        .join(" / ")} ms), Escape between; ` +
      `keydown's time stamp to the frame after the input's update; p95 per query: ${perQuery}` +
      (unchanged > 0 ? `; ${unchanged} keys changed nothing in the page` : ""),
  });
  console.log(`keystrokes: p95 ${summary.p95.toFixed(0)} ms`);
}

/** Where each note sits in the list: latest date first, then latest file time, as the application orders them. */
function listOrder(notes: number): { key: string; title: string; dividersUpTo: number }[] {
  const ordered = syntheticNotes(notes)
    .map((note, position) => ({ ...note, ts: position }))
    .sort((a, b) => (a.date !== b.date ? (a.date < b.date ? 1 : -1) : b.ts - a.ts));
  let dividers = 0;
  return ordered.map((note, i) => {
    if (i === 0 || note.date !== ordered[i - 1]?.date) dividers++;
    return { key: `${note.date}|${note.title}`, title: note.title, dividersUpTo: dividers };
  });
}

// A real click where the row shows; should the pointer miss it, a click on the row element instead.
async function clickRow(
  home: TestHome,
  app: BenchApp,
  windowId: string,
  windowHeight: number,
  note: { key: string; title: string },
  top: number,
): Promise<"xdotool" | "DOM"> {
  const row = await app.runLong<{ x: number; y: number; height: number }>(SHOW_ROW, note.title, top);
  await app.session.run(WATCH_SELECT, note.key);
  // The page fills the window below its menu bar.
  const y = windowHeight - row.height + row.y;
  await xdotool(home, [
    "mousemove",
    "--window",
    windowId,
    String(Math.round(row.x)),
    String(Math.round(y)),
    "click",
    "1",
  ]);
  const clicked = await waitFor(
    "the click",
    async () =>
      (await app.session.run<{ hitTarget: boolean } | null>(`return window.__selectClicked ?? null;`)) ?? undefined,
    5_000,
  ).catch(() => null);
  if (clicked?.hitTarget) return "xdotool";
  await app.session.run(WATCH_SELECT, note.key);
  await app.session.run(`window.__selectTarget.click();`);
  return "DOM";
}

async function selectFarNote(home: TestHome, app: BenchApp): Promise<void> {
  const window = await appWindow(home, app);
  const order = listOrder(SELECT.notes);
  const heights = await app.session.run<{ row: number; divider: number; padding: number }>(`
    const list = document.querySelector(".snippet-list");
    const divider = list.querySelector(".date-divider");
    return {
      row: list.querySelector(".snippet-item").getBoundingClientRect().height,
      divider: divider.getBoundingClientRect().height + parseFloat(getComputedStyle(divider).marginTop),
      padding: parseFloat(getComputedStyle(list).paddingTop),
    };
  `);
  const times: number[] = [];
  const methods = new Set<string>();
  for (const position of SELECT.positions) {
    const note = order[position];
    if (!note) throw new Error(`no note at position ${position}`);
    const top = heights.padding + position * heights.row + note.dividersUpTo * heights.divider;
    methods.add(await clickRow(home, app, window.id, window.height, note, top));
    const outcome = await waitFor(
      "the card at its place",
      async () =>
        (await app.session.run<{ ms: number | null } | null>(`return window.__selectOutcome ?? null;`)) ?? undefined,
      15_000,
    );
    if (outcome.ms === null)
      throw new Error(`the card of the note at position ${position} did not come to rest 16 px below the feed's top`);
    times.push(outcome.ms);
  }
  const summary = summarize(times);
  rows.push({
    id: `views-select-far-note-${SELECT.notes / 1000}k`,
    figure: `select a note near position 9,000 in the list (${SELECT.notes / 1000}k notes): click to its card painted 16 px below the feed's top`,
    unit: "ms",
    ours: summary,
    target: { text: `each ≤ ${SELECT.targetMs} ms`, met: Math.max(...times) <= SELECT.targetMs },
    note:
      `positions ${SELECT.positions.join(", ")}, the feed at its top before each; clicked with ${[...methods].join(" and ")}; ` +
      `the click's time stamp to the frame after the card rests with its text`,
  });
  console.log(`select far note: ${times.map((ms) => ms.toFixed(0)).join(", ")} ms`);
}

// A resync that fails keeps its row, missed, with the failure.
async function resyncRowOrFailure(home: TestHome, notes: number, folder: string): Promise<ResultRow> {
  try {
    return await resyncOnFocusRow(home, folder, notes);
  } catch (error) {
    return {
      id: `views-resync-on-focus-${notes / 1000}k`,
      figure: `resync after a real focus gain in a ${notes / 1000}k folder: FAILED`,
      unit: "ms",
      ours: { median: 0, p95: 0 },
      target: { text: "longest ≤ 100 ms", met: false },
      note: String(error).slice(0, 300),
    };
  }
}

async function interactions(home: TestHome, folder: string): Promise<void> {
  const { app } = await launchOn(home, folder);
  try {
    await settledAppPss(app);
    await keystrokes(home, app);
    await saveRows("views", rows);
    await selectFarNote(home, app);
  } finally {
    await app.quit();
  }
}

const display = await startDisplay();
const home = await makeThrowAwayHome(display.name);
try {
  const folders = new Map<number, string>();
  for (const { notes } of FOLDERS) {
    const folder = join(home.path, `Notes ${notes / 1000}k`);
    await writeNoteFolder(folder, notes);
    folders.set(notes, folder);
  }
  const { idle, width, height } = await idleAndIndexed(home, folders);
  const floor = await emptyPageFloor(home, width, height);
  rows.push(
    {
      id: "views-memory-idle",
      figure: "memory (PSS, all processes), idle on the application page",
      unit: "MB",
      ours: idle,
      reference: { name: "empty page", value: floor },
      target: { text: "—", met: true },
      note: "no folder open",
    },
    {
      id: "views-memory-empty-page",
      figure: `memory (PSS, all processes), an empty web view page in a ${width}×${height} window`,
      unit: "MB",
      ours: floor,
      target: { text: "—", met: true },
      note: "the floor: the same window size as the application's, alone on the display",
    },
  );
  console.log(`idle ${mb(idle.median)}, empty page ${mb(floor.median)}`);
  await saveRows("views", rows);
  for (const { notes, aboveIdleMb } of FOLDERS) {
    await folderRows(home, notes, folders.get(notes) ?? "", idle, aboveIdleMb);
    if (notes === TYPING.notes) await interactions(home, folders.get(notes) ?? "");
    await saveRows("views", rows);
  }
  // Last: it changes the folder on disk.
  rows.push(await resyncRowOrFailure(home, RESYNC_NOTES, folders.get(RESYNC_NOTES) ?? ""));
} finally {
  await saveRows("views", rows);
  await home.remove();
  await display.close();
}
