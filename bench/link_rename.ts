// Renaming a note that 500 notes of a 50k-note folder link to, in Chromium over the origin-private file system (the
// page's real web backend; the desktop's web view has no long-task observer): the time from the title's commit until
// every linking file holds the new address, and the page's longest task meanwhile. References from the same run: the
// 500 files read and written back by the page itself, and the longest task while the page sat idle before.
import { resolve } from "node:path";
import type { Page } from "playwright-core";
import { launchBrowser } from "../e2e/web/browser.ts";
import { PICKER_SCRIPT } from "../e2e/web/notes_folder.ts";
import { startStaticServer } from "../e2e/web/static_server.ts";
import { fileNameOf, linkedCorpus } from "./linked_corpus.ts";
import { saveRows, type ResultRow } from "./results.ts";

const NOTES = 50_000;
const LINKERS = 500;
const LONGEST_TASK_TARGET_MS = 100;
const WRITE_CHUNK = 1000;
const INDEXING_DEADLINE_MS = 30 * 60_000;
const WATCH = { idleMs: 5000, pollMs: 250, quietMs: 2000, deadlineMs: 10 * 60_000 };
const NEW_TITLE = "Renamed target";

interface Watched {
  committedAt: number;
  carriedMs: number | null;
  longTasks: { start: number; duration: number }[];
  idleLongTasks: number[];
}

async function writeFolder(page: Page, notes: { name: string; text: string }[]): Promise<void> {
  await page.evaluate(async () => {
    localStorage.clear();
    for (const name of ["velumark-handles", "velumark-search"]) {
      await new Promise((done) => {
        const request = indexedDB.deleteDatabase(name);
        request.onsuccess = request.onerror = request.onblocked = done;
      });
    }
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, { recursive: true });
    await root.getDirectoryHandle("notes", { create: true });
  });
  for (let start = 0; start < notes.length; start += WRITE_CHUNK) {
    await page.evaluate(
      async (chunk) => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
        await Promise.all(
          chunk.map(async ({ name, text }) => {
            const stream = await (await folder.getFileHandle(name, { create: true })).createWritable();
            await stream.write(text);
            await stream.close();
          }),
        );
      },
      notes.slice(start, start + WRITE_CHUNK),
    );
  }
}

// Long tasks while the page sits idle, then from the Enter that commits the new title until every linking file
// holds the new address, and a quiet time after it.
function watchRename(page: Page, linking: string[], newName: string): Promise<unknown> {
  return page.evaluate(
    ([linking, newNames, watch]) => {
      const tasks: { start: number; duration: number }[] = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) tasks.push({ start: entry.startTime, duration: entry.duration });
      }).observe({ type: "longtask" });
      const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
      let committedAt: number | null = null;
      window.addEventListener(
        "keydown",
        (event) => {
          if (event.key === "Enter" && (event.target as Element).matches(".title-input"))
            committedAt ??= performance.now();
        },
        true,
      );
      const outcome = (async () => {
        const idleFrom = performance.now();
        await sleep(watch.idleMs);
        const idleLongTasks = tasks.filter((task) => task.start >= idleFrom).map((task) => task.duration);
        (window as unknown as { renameReady: boolean }).renameReady = true;
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
        const waiting = new Set(linking);
        const deadline = performance.now() + watch.deadlineMs;
        while (committedAt === null) await sleep(20);
        let carriedAt: number | null = null;
        while (waiting.size > 0 && performance.now() < deadline) {
          await sleep(watch.pollMs);
          for (const name of [...waiting]) {
            // A file the app is writing at that moment cannot be read: it is read again in the next round.
            const text = await folder
              .getFileHandle(name)
              .then(async (handle) => (await handle.getFile()).text())
              .catch(() => "");
            if (newNames.some((newName) => text.includes(newName))) waiting.delete(name);
          }
          if (waiting.size === 0) carriedAt = performance.now();
        }
        await sleep(watch.quietMs);
        const from = committedAt;
        return {
          committedAt: from,
          carriedMs: carriedAt === null ? null : carriedAt - from,
          longTasks: tasks.filter((task) => task.start + task.duration >= from),
          idleLongTasks,
        };
      })();
      (window as unknown as { renameOutcome: Promise<unknown> }).renameOutcome = outcome;
    },
    // The address in its encoded form or, between angle brackets, as it is.
    [linking, [encodeURIComponent(newName), newName], WATCH] as const,
  );
}

// The storage's own floor for the same work: the page reads the 500 files and writes each back, all at once.
function rewriteDirectly(page: Page, linking: string[]): Promise<number> {
  return page.evaluate(async (linking) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
    const start = performance.now();
    await Promise.all(
      linking.map(async (name) => {
        const handle = await folder.getFileHandle(name);
        const text = await (await handle.getFile()).text();
        const stream = await handle.createWritable();
        await stream.write(text);
        await stream.close();
      }),
    );
    return performance.now() - start;
  }, linking);
}

async function measure(page: Page, origin: string): Promise<ResultRow[]> {
  const { notes, target, linking } = linkedCorpus(NOTES, LINKERS);
  const started = Date.now();
  await page.goto(`${origin}/`);
  await writeFolder(
    page,
    notes.map((note) => ({ name: fileNameOf(note), text: note.body })),
  );
  console.log(`wrote ${NOTES} notes in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  await page.goto(`${origin}/app/`);
  await page.getByRole("button", { name: "Select Folder" }).click();
  const search = page.locator(".search-box input");
  // The indexing pass reads a folder without a cache a few notes at a time: some ten minutes for 50k.
  await page.waitForFunction(
    () => {
      const placeholder = document.querySelector<HTMLInputElement>(".search-box input")?.placeholder ?? "";
      const seen = window as unknown as { indexingSeen?: boolean };
      if (placeholder.startsWith("Indexing")) seen.indexingSeen = true;
      return seen.indexingSeen === true && placeholder === "Search (⌘K)";
    },
    undefined,
    { timeout: INDEXING_DEADLINE_MS, polling: 500 },
  );
  console.log(`opened and indexed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
  // The index's debounced save to the cache is behind us before the idle time starts.
  await page.waitForTimeout(3000);

  await search.fill(target.title);
  // Its row by the whole title: another note's title may begin with it.
  await page
    .locator(".snippet-list .snippet-item")
    .filter({ has: page.getByText(target.title, { exact: true }) })
    .first()
    .dblclick();
  const title = page.locator(".floating-editor .title-input");
  await page.waitForFunction(
    (expected) => document.querySelector<HTMLInputElement>(".floating-editor .title-input")?.value === expected,
    target.title,
  );
  // The whole folder is listed while the links are carried, as when the note was chosen without a search.
  await search.fill("");
  const newName = `${target.date} ${NEW_TITLE}.md`;
  await watchRename(page, linking.map(fileNameOf), newName);
  await page.waitForFunction(() => (window as unknown as { renameReady?: boolean }).renameReady === true, undefined, {
    timeout: WATCH.idleMs + 60_000,
  });
  await title.fill(NEW_TITLE);
  await title.press("Enter");
  const watched = (await page.evaluate(
    () => (window as unknown as { renameOutcome: Promise<unknown> }).renameOutcome,
  )) as Watched;
  const floor = await rewriteDirectly(page, linking.map(fileNameOf));
  return rowsOf(watched, floor);
}

function rowsOf(watched: Watched, floorMs: number): ResultRow[] {
  const longest = Math.max(0, ...watched.longTasks.map((task) => task.duration));
  const idleLongest = Math.max(0, ...watched.idleLongTasks);
  // Each long task with when it began, from the commit.
  const tasks = watched.longTasks
    .map((task) => `${task.duration.toFixed(0)} (+${(task.start - watched.committedAt).toFixed(0)})`)
    .join(", ");
  const done = watched.carriedMs !== null;
  console.log(`rename carried in ${watched.carriedMs?.toFixed(0)} ms; long tasks: ${tasks || "none"}`);
  return [
    {
      id: "link-rename-50k",
      figure: `rename of a note linked from ${LINKERS} notes in a ${NOTES / 1000}k folder: title committed to every link rewritten on disk`,
      unit: "ms",
      ours: { median: watched.carriedMs ?? 0, p95: watched.carriedMs ?? 0 },
      reference: { name: "the page reading and writing back the same files", value: { median: floorMs, p95: floorMs } },
      target: { text: "—", met: done },
      note: done
        ? `Chromium, origin-private file system; files polled every ${WATCH.pollMs} ms`
        : `NOT ALL LINKS CARRIED within ${WATCH.deadlineMs / 60_000} min`,
    },
    {
      id: "link-rename-50k-longest-task",
      figure: `the same rename: the page's longest task meanwhile (long-task observer)`,
      unit: "ms",
      ours: { median: longest, p95: longest },
      reference: {
        name: `longest task of ${WATCH.idleMs / 1000} s idle before`,
        value: { median: idleLongest, p95: idleLongest },
      },
      target: { text: `≤ ${LONGEST_TASK_TARGET_MS} ms`, met: done && longest <= LONGEST_TASK_TARGET_MS },
      note: `long tasks (over 50 ms): ${watched.longTasks.length}${tasks ? ` — ms (began at + ms from the commit): ${tasks}` : ""}`,
    },
  ];
}

const server = await startStaticServer(resolve(process.cwd(), "build/ui"));
const browser = await launchBrowser();
try {
  await browser.context.addInitScript({ content: PICKER_SCRIPT });
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await saveRows("link_rename", await measure(page, server.origin));
} finally {
  await browser.close();
  await server.close();
}
