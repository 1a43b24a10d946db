// The resync a real focus gain starts, after other programs changed and added thousands of files in a large
// folder: the longest task on the page while it runs, from the delays of a 16 ms timer.
import { utimes, writeFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { waitFor } from "../../e2e/desktop/processes.ts";
import type { TestHome } from "../../e2e/desktop/test_home.ts";
import { xdotool } from "../../e2e/desktop/x_windows.ts";
import type { ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchOn } from "./app_on_folder.ts";
import { appWindow } from "./app_window.ts";
import type { BenchApp } from "./driven_app.ts";
import { openEmptyPage } from "./empty_page.ts";
import { pageSettled } from "./memory.ts";

const CHANGES = { changed: 5000, added: 5000, longestMs: 100 };
const WATCH = { idleMs: 3000, quietMs: 3000, deadlineMs: 15 * 60_000 };
const POLL_MS = 500;
// Sorts above every note of the corpus, so the list shows an added note at its top once the resync applied them.
const ADDED_DATE = "2031-01-01";
const ADDED_TITLE = "Added outside";

// A 16 ms timer alone, then from the focus gain until the list shows an added note and a quiet time after it.
// A timer callback runs only between tasks, so its delay bounds the longest task the page ran; a long-task
// observer, where the web view has one, gives the tasks themselves.
const WATCH_RESYNC = `
  const [idleMs, quietMs, deadlineMs, addedTitle] = args;
  window.__resyncOutcome = undefined;
  window.__resyncReady = false;
  const idle = [];
  const during = [];
  const longTasks = [];
  let focusAt = null;
  window.addEventListener("focus", () => (focusAt ??= performance.now()));
  const observing = typeof PerformanceObserver !== "undefined" && (PerformanceObserver.supportedEntryTypes ?? []).includes("longtask");
  const observer = observing ? new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((entry) => entry.duration))) : null;
  observer?.observe({ type: "longtask" });
  const shown = () => [...document.querySelectorAll(".snippet-title")].some((title) => title.textContent.startsWith(addedTitle));
  const tick = () => new Promise((resolve) => setTimeout(resolve, 16));
  (async () => {
    await tick();
    let last = performance.now();
    let longest = { ms: 0, endedAt: 0 };
    const lap = (gaps) => {
      const now = performance.now();
      const gap = Math.max(0, now - last - 16);
      gaps.push(gap);
      if (gaps === during && gap > longest.ms) longest = { ms: gap, endedAt: now };
      last = now;
      return now;
    };
    const idleEnd = performance.now() + idleMs;
    while (lap(idle) < idleEnd) await tick();
    window.__resyncReady = true;
    const deadline = performance.now() + deadlineMs;
    let shownAt = null;
    for (;;) {
      await tick();
      const now = lap(focusAt === null ? idle : during);
      if (shownAt === null && focusAt !== null && shown()) shownAt = now;
      if ((shownAt !== null && now - shownAt >= quietMs) || now > deadline) break;
    }
    observer?.disconnect();
    return { idle, during, focusAt, shownAt, longestEndedAt: longest.endedAt, observing, longTasks };
  })().then((value) => (window.__resyncOutcome = { value }), (e) => (window.__resyncOutcome = { thrown: String(e) }));
`;

interface Watched {
  idle: number[];
  during: number[];
  focusAt: number | null;
  shownAt: number | null;
  /** When the timer's longest delay ended, on the page's clock. */
  longestEndedAt: number;
  observing: boolean;
  longTasks: number[];
}

// A page busy with one long task answers no command until it ends; the command's own deadline then passes.
async function pollPage<T>(app: BenchApp, script: string, deadlineMs: number): Promise<T> {
  const deadline = Date.now() + deadlineMs;
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
    const value = await app.session.run<T | null>(script).catch((error: unknown) => {
      if (/invalid session/u.test(String(error)) || Date.now() > deadline) throw error;
      return null;
    });
    if (value !== null && value !== false) return value;
  }
}

/** Rewrites every tenth note with a new text and time, and adds new notes, as a sync client would. */
async function changeOutside(folder: string): Promise<void> {
  const names = (await readdir(folder)).filter((name) => name.endsWith(".md")).sort();
  const step = Math.max(1, Math.floor(names.length / CHANGES.changed));
  const now = Math.floor(Date.now() / 1000);
  for (let i = 0; i < CHANGES.changed; i++) {
    const name = names[i * step] ?? "";
    await writeFile(
      join(folder, name),
      `# ${name.slice(11, -3)}\n\nChanged outside while the window was away, ${i}.\n`,
    );
    await utimes(join(folder, name), now + i, now + i);
  }
  for (let i = 0; i < CHANGES.added; i++)
    await writeFile(join(folder, `${ADDED_DATE} ${ADDED_TITLE} ${i}.md`), `# ${ADDED_TITLE} ${i}\n\nNew.\n`);
}

/** Another window to take the focus from the application, and its X id. */
async function otherWindow(home: TestHome): Promise<{ id: string; close: () => Promise<void> }> {
  const page = await openEmptyPage(home, 400, 300);
  const id = await waitFor("the other window", async () => {
    const ids = await xdotool(home, ["search", "--onlyvisible", "--pid", String(page.pid), "--name", "^Empty page$"]);
    return ids.trim().split("\n")[0] || undefined;
  });
  return { id, close: () => page.close() };
}

/** The row, from the application started on the folder, which this changes on disk. */
export async function resyncOnFocusRow(home: TestHome, folder: string, notes: number): Promise<ResultRow> {
  const { app } = await launchOn(home, folder);
  const other = await otherWindow(home).catch(async (error: unknown) => {
    await app.quit();
    throw error;
  });
  try {
    await pageSettled(app);
    const own = await appWindow(home, app);
    await xdotool(home, ["windowactivate", "--sync", other.id]);
    await changeOutside(folder);
    await app.session.run(WATCH_RESYNC, WATCH.idleMs, WATCH.quietMs, WATCH.deadlineMs, ADDED_TITLE);
    await pollPage(app, `return window.__resyncReady;`, 60_000);
    await xdotool(home, ["windowactivate", "--sync", own.id]);
    await xdotool(home, ["windowfocus", "--sync", own.id]);
    const outcome = await pollPage<{ value?: Watched; thrown?: string }>(
      app,
      `return window.__resyncOutcome ?? null;`,
      WATCH.deadlineMs + 120_000,
    );
    if (outcome.thrown !== undefined || outcome.value === undefined) throw new Error(outcome.thrown);
    return rowOf(outcome.value, notes);
  } finally {
    await other.close();
    await app.quit();
  }
}

function rowOf(watched: Watched, notes: number): ResultRow {
  const longest = Math.max(0, ...watched.during);
  const idleLongest = Math.max(0, ...watched.idle);
  const took =
    watched.focusAt === null
      ? "NO FOCUS EVENT reached the page"
      : watched.shownAt === null
        ? `the list showed no added note within ${WATCH.deadlineMs / 60_000} min of the focus`
        : `focus to the added notes listed: ${((watched.shownAt - watched.focusAt) / 1000).toFixed(1)} s, ` +
          `the longest delay ending ${(watched.shownAt - watched.longestEndedAt).toFixed(0)} ms before they were seen listed`;
  const over = (ms: number): number => watched.during.filter((gap) => gap > ms).length;
  const longTasks = watched.observing
    ? `long tasks observed: ${watched.longTasks.length}, longest ${Math.max(0, ...watched.longTasks).toFixed(0)} ms`
    : "the web view has no long-task observer";
  return {
    id: `views-resync-on-focus-${notes / 1000}k`,
    figure: `resync of ${CHANGES.changed.toLocaleString("en")} changed / ${CHANGES.added.toLocaleString("en")} added files in a ${notes / 1000}k folder after a real focus gain: delay of a 16 ms timer, median / longest`,
    unit: "ms",
    ours: { median: summarize(watched.during).median, p95: longest },
    reference: {
      name: "the timer alone on the same page before the focus",
      value: { median: summarize(watched.idle).median, p95: idleLongest },
    },
    target: {
      text: `longest ≤ ${CHANGES.longestMs} ms`,
      met: watched.shownAt !== null && longest <= CHANGES.longestMs,
    },
    note:
      `files changed while another window held the focus, then the application's window activated (xdotool); ${took}; ` +
      `delays over 50 / 100 ms: ${over(50)} / ${over(100)}, ` +
      `then ${WATCH.quietMs / 1000} s quiet; ${longTasks}; the "p95" columns hold the longest`,
  };
}
