// Opening notes in the floating editor of the real binary under Xvfb: the first opening after a fresh start,
// as soon as the note's card shows, and a 2 MB note of one paragraph of links against a short one of the same kind.
import { mkdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { makeThrowAwayHome, type TestHome } from "../../e2e/desktop/test_home.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchBenchApp } from "./driven_app.ts";

const APP_PAGE = "velumark://localhost/app/";
const RUNS = 5;
const TARGET_MS = 1000;
const FIRST_OPEN = { starts: 5, targetMs: 150 };
const HUGE = { date: "2024-05-01", title: "Links", size: 2_000_000 };
const SHORT = { date: "2024-05-02", title: "Few links", size: 2_000 };
const MTIME_S = 1_714_550_400;

// Both cards shown with their text, so that opening reads nothing the feed has not read already.
const CARDS_LOADED = `
  const deadline = Date.now() + 120000;
  const loaded = (key) => document.querySelector(\`.snippet-card[data-snippet-key="\${CSS.escape(key)}"] .card-content a\`);
  while (!args.every(loaded)) {
    if (Date.now() > deadline) {
      const shown = [...document.querySelectorAll(".snippet-card")].map((card) => card.dataset.snippetKey + ": " + card.textContent.length);
      throw new Error(\`the notes' cards did not show in time; shown: \${shown.join(", ") || "none"}\`);
    }
    await new Promise((r) => setTimeout(r, 200));
  }
`;

// From the click on the card's Edit button to the frame that shows the editor's text, then closed again.
const OPEN_IN_EDITOR = `
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const card = document.querySelector(\`.snippet-card[data-snippet-key="\${CSS.escape(args[0])}"]\`);
  const start = performance.now();
  card.querySelector('[title="Edit"]').click();
  while (!document.querySelector(".floating-editor .cm-line")) await frame();
  await frame();
  const ms = performance.now() - start;
  document.querySelector(".floating-editor .cm-content").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
  while (document.querySelector(".floating-editor")) await new Promise((r) => setTimeout(r, 50));
  return ms;
`;

/** One paragraph of links on one line, `size` characters long. */
function linkParagraph(size: number): string {
  let text = "";
  for (let i = 0; text.length < size; i++) text += `[link ${i}](https://example.org/page/${i}) `;
  return text.slice(0, size);
}

/** A folder with the notes that the application page reopens at start-up as the last one used. */
async function writeFolder(
  home: TestHome,
  name: string,
  notes: readonly { date: string; title: string; size: number }[],
): Promise<string> {
  const folder = join(home.path, name);
  await mkdir(folder, { recursive: true });
  for (const { date, title, size } of notes) {
    const path = join(folder, `${date} ${title}.md`);
    await writeFile(path, linkParagraph(size));
    await utimes(path, MTIME_S, MTIME_S);
  }
  const appData = join(home.env.XDG_DATA_HOME ?? "", "app.velumark");
  await mkdir(appData, { recursive: true });
  const recent = { name, path: folder, lastOpened: MTIME_S * 1000 };
  await writeFile(join(appData, "config.json"), JSON.stringify({ recentFolders: [recent], lastFolderPath: folder }));
  return folder;
}

const key = (note: { date: string; title: string }): string => `${note.date}|${note.title}`;

// Each start opens the short note's editor once, clicked as soon as its card shows its text: the editor's code
// is fetched after the first paint, so this is the earliest a user could meet it still loading.
async function firstOpenings(home: TestHome): Promise<ResultRow> {
  await writeFolder(home, "First", [SHORT]);
  const times: number[] = [];
  for (let i = 0; i < FIRST_OPEN.starts; i++) {
    const app = await launchBenchApp(home);
    try {
      await app.session.navigate(APP_PAGE);
      await app.runLong(CARDS_LOADED, key(SHORT));
      times.push(await app.runLong<number>(OPEN_IN_EDITOR, key(SHORT)));
    } finally {
      await app.quit();
    }
  }
  const summary = summarize(times);
  console.log(`first editor after start-up: ${times.map((ms) => ms.toFixed(0)).join(", ")} ms`);
  return {
    id: "editor-first-open",
    figure: "first opening of the editor after start-up, a 2 KB note",
    unit: "ms",
    ours: summary,
    target: { text: `≤ ${FIRST_OPEN.targetMs} ms`, met: summary.median <= FIRST_OPEN.targetMs },
    note:
      `click on the card's Edit button to the frame that shows the editor's text, as soon as the card shows; ${FIRST_OPEN.starts} fresh starts ` +
      `(${times.map((ms) => ms.toFixed(0)).join(", ")} ms), the first in a new home`,
  };
}

const display = await startDisplay();
const home = await makeThrowAwayHome(display.name);
try {
  const rows: ResultRow[] = [await firstOpenings(home)];
  await saveRows("editor_open", rows);
  await writeFolder(home, "Notes", [HUGE, SHORT]);
  const app = await launchBenchApp(home);
  try {
    await app.session.navigate(APP_PAGE);
    const hugeKey = key(HUGE);
    const shortKey = key(SHORT);
    await app.runLong(CARDS_LOADED, hugeKey, shortKey);
    // The page's first editor costs its own start-up, whatever the note: kept out of both figures.
    const firstEditor = await app.runLong<number>(OPEN_IN_EDITOR, shortKey);
    const huge: number[] = [];
    const short: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      short.push(await app.runLong<number>(OPEN_IN_EDITOR, shortKey));
      huge.push(await app.runLong<number>(OPEN_IN_EDITOR, hugeKey));
    }
    const summary = summarize(huge);
    rows.push({
      id: "editor-open-large-note",
      figure: "open the 2 MB one-paragraph note of links in the editor",
      unit: "ms",
      ours: summary,
      reference: { name: "a 2 KB one of the same kind", value: summarize(short) },
      target: { text: `≤ ${TARGET_MS} ms`, met: summary.median <= TARGET_MS },
      note:
        `click on the card's Edit button to the frame that shows the editor's text; ${RUNS} runs each, in turns, ` +
        `after the page's first editor (the short note: ${firstEditor.toFixed(0)} ms)`,
    });
    await saveRows("editor_open", rows);
    console.log(
      `first editor: ${firstEditor.toFixed(0)} ms; editor open: ${huge.map((ms) => ms.toFixed(0)).join(", ")} ms; short note ${short.map((ms) => ms.toFixed(0)).join(", ")} ms`,
    );
  } finally {
    await app.quit();
  }
} finally {
  await home.remove();
  await display.close();
}
