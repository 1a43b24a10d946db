// Pictures of the notes folder in the real binary under Xvfb: a card of 20 photos of 200 KB shown with every photo
// decoded, against the same card without them, and the memory of a 1,000-note feed with a photo in every tenth
// note, scrolled through once, against the same feed settled before the scroll.
import { appendFile, copyFile, mkdir, readdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { run } from "../../e2e/desktop/processes.ts";
import { makeThrowAwayHome, type TestHome } from "../../e2e/desktop/test_home.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchOn } from "./app_on_folder.ts";
import { describeScroll, feedPss } from "./memory.ts";
import { writeNoteFolder } from "./note_folder.ts";

const PHOTOS = { count: 20, size: "1600x1200", kb: 200 };
const CARD = { runs: 11, targetRatio: 2 };
const FEED = { notes: 1000, everyNth: 10, targetMb: 200 };

const photoName = (i: number): string => `attachments/photo ${String(i).padStart(3, "0")}.jpg`;

/** `count` distinct photos of `size` pixels, each within PHOTOS.kb, written as photoName(0…) under `folder`. */
async function writePhotos(folder: string, count: number): Promise<void> {
  await mkdir(join(folder, "attachments"), { recursive: true });
  for (let i = 0; i < count; i++) {
    const path = join(folder, photoName(i));
    if (i >= PHOTOS.count) await copyFile(join(folder, photoName(i % PHOTOS.count)), path);
    else
      await run("convert", [
        "-seed",
        String(i + 1),
        "-size",
        PHOTOS.size,
        "plasma:fractal",
        "-define",
        `jpeg:extent=${PHOTOS.kb}kb`,
        path,
      ]);
  }
}

// The two cards' notes, far apart in the feed so that neither is drawn while the other is shown.
const CAPTIONED = Array.from({ length: PHOTOS.count }, (_, i) => `Photo ${i + 1} of the survey, seen from the quay.`);
const NOTES = {
  pictures: {
    name: "2024-06-30 Photos.md",
    text: CAPTIONED.map((caption, i) => `![photo ${i + 1}](<${photoName(i)}>)\n\n${caption}`).join("\n\n"),
  },
  plain: { name: "2024-04-30 Captions.md", text: CAPTIONED.join("\n\n") },
};
const FILLERS = 60;

async function writeCardFolder(folder: string): Promise<void> {
  await mkdir(folder, { recursive: true });
  await writePhotos(folder, PHOTOS.count);
  for (const note of Object.values(NOTES)) await writeFile(join(folder, note.name), note.text);
  for (let i = 0; i < FILLERS; i++) {
    const day = new Date(Date.UTC(2024, 4, 1 + i)).toISOString().slice(0, 10);
    await writeFile(join(folder, `${day} Log ${i}.md`), `Entry ${i}: calm water, light wind from the west.`);
  }
}

// From the click on the note's list row to the frame after its card shows its text and every picture decoded.
const SHOW_CARD = `
  const [title] = args;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  // The list draws only the rows near its view: it is walked down from its top until the row is drawn.
  const list = document.querySelector(".snippet-list");
  const rowOf = () => [...list.querySelectorAll(".snippet-item")].find((item) => item.querySelector(".snippet-title").textContent === title);
  list.scrollTop = 0;
  await frame();
  while (!rowOf() && list.scrollTop + list.clientHeight < list.scrollHeight) {
    list.scrollTop += list.clientHeight;
    await frame();
    await frame();
  }
  const row = rowOf();
  if (!row) throw new Error("no list row titled " + title);
  row.scrollIntoView({ block: "center" });
  await frame();
  const start = performance.now();
  row.click();
  const deadline = start + 60000;
  const card = () => [...document.querySelectorAll(".snippet-card")].find((c) => c.querySelector(".card-title")?.textContent === title);
  const images = () => [...(card()?.querySelectorAll(".card-content img") ?? [])];
  const ready = () => card() && !card().querySelector(".loading") && images().every((image) => image.complete && image.naturalWidth > 0);
  while (!ready()) {
    if (performance.now() > deadline) throw new Error("the card of " + title + " did not show in time");
    await frame();
  }
  await Promise.all(images().map((image) => image.decode()));
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  return { ms: performance.now() - start, images: images().length };
`;

const title = (note: { name: string }): string => note.name.slice(11, -3);

async function cardWithPhotos(home: TestHome): Promise<ResultRow> {
  const folder = join(home.path, "Photos");
  await writeCardFolder(folder);
  const { app } = await launchOn(home, folder);
  try {
    const middle = `Log ${FILLERS / 2}`;
    const shown = async (note: { name: string }, images: number): Promise<number> => {
      // Away first, so that the card is drawn anew and its pictures read and decoded again.
      await app.runLong(SHOW_CARD, middle);
      const outcome = await app.runLong<{ ms: number; images: number }>(SHOW_CARD, title(note));
      if (outcome.images !== images) throw new Error(`${title(note)} showed ${outcome.images} pictures, not ${images}`);
      return outcome.ms;
    };
    const ours: number[] = [];
    const reference: number[] = [];
    for (let i = 0; i < CARD.runs; i++) {
      ours.push(await shown(NOTES.pictures, PHOTOS.count));
      reference.push(await shown(NOTES.plain, 0));
    }
    const times = { ours: summarize(ours), reference: summarize(reference) };
    const ratio = times.ours.median / times.reference.median;
    const list = (times: number[]): string => times.map((ms) => ms.toFixed(0)).join(", ");
    console.log(`card with photos: ${list(ours)} ms; without: ${list(reference)} ms`);
    return {
      id: "images-card-20-photos",
      figure: `a card of ${PHOTOS.count} photos of ${PHOTOS.kb} KB (${PHOTOS.size} JPEG): click on its list row to the frame after every photo is decoded`,
      unit: "ms",
      ours: times.ours,
      reference: { name: "the same card without the photos", value: times.reference },
      target: { text: `≤ ${CARD.targetRatio}×`, met: ratio <= CARD.targetRatio },
      note: `${CARD.runs} runs each, in turns, the feed away at another note before each, so every photo is read and decoded again`,
    };
  } finally {
    await app.quit();
  }
}

/** The 1,000-note feed, with a photo added to every tenth note when `photos`; how many notes have one. */
async function writeFeedFolder(folder: string, photos: boolean): Promise<number> {
  await writeNoteFolder(folder, FEED.notes);
  if (!photos) return 0;
  const notes = (await readdir(folder)).filter((name) => name.endsWith(".md")).sort();
  const pictured = notes.filter((_, i) => i % FEED.everyNth === 0);
  await writePhotos(folder, pictured.length);
  for (const [i, name] of pictured.entries()) {
    await appendFile(join(folder, name), `\n\n![photo ${i}](<${photoName(i)}>)\n`);
  }
  return pictured.length;
}

/** The feed's memory settled and after one scroll through it; null after a scroll that lost the page. */
async function scrolledFeed(home: TestHome, name: string, photos: boolean) {
  const folder = join(home.path, name);
  const pictured = await writeFeedFolder(folder, photos);
  const { app } = await launchOn(home, folder);
  try {
    const memory = await feedPss(app, FEED.notes, async () => undefined);
    const scrolled = memory.scrolled === null ? "lost" : `${memory.scrolled.median.toFixed(0)} MB`;
    console.log(
      `${name}: ${memory.settled.median.toFixed(0)} MB settled, ${scrolled} scrolled; ${describeScroll(memory.scroll)}`,
    );
    return { ...memory, pictured };
  } finally {
    await app.quit();
  }
}

async function feedWithPhotos(home: TestHome): Promise<ResultRow[]> {
  const photos = await scrolledFeed(home, "Feed", true);
  const text = await scrolledFeed(home, "Text", false);
  const lost = { median: 0, p95: 0 };
  const limit = photos.settled.median + FEED.targetMb;
  return [
    {
      id: "images-feed-memory",
      figure: `memory (PSS, all processes), a ${FEED.notes.toLocaleString("en")}-note feed with a photo in every ${FEED.everyNth}th note, after one scroll through it`,
      unit: "MB",
      ours: photos.scrolled ?? lost,
      reference: { name: "the same feed open and settled", value: photos.settled },
      target: {
        text: `≤ settled + ${FEED.targetMb} MB`,
        met: photos.scrolled !== null && photos.scroll.atBottom && photos.scrolled.median <= limit,
      },
      note: `${photos.pictured} photos of ${PHOTOS.kb} KB (${PHOTOS.size} JPEG); ${describeScroll(photos.scroll)}`,
    },
    {
      id: "images-feed-memory-text-only",
      figure: `the same, the ${FEED.notes.toLocaleString("en")} notes without their photos`,
      unit: "MB",
      ours: text.scrolled ?? lost,
      reference: { name: "the same feed open and settled", value: text.settled },
      target: { text: "—", met: true },
      note: describeScroll(text.scroll),
    },
  ];
}

const display = await startDisplay();
const home = await makeThrowAwayHome(display.name);
try {
  const rows: ResultRow[] = [await cardWithPhotos(home)];
  await saveRows("images", rows);
  rows.push(...(await feedWithPhotos(home)));
  await saveRows("images", rows);
} finally {
  await home.remove();
  await display.close();
}
