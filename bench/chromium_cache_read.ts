// Chromium: the search cache's read at a warm reopen, as one request for the file records beside the index bytes
// (what a reopen reads now) against the per-file records read through their folder index beside the index record
// in a second request (what it read before), in turns on the same cache in the same page.
import { dirname, resolve } from "node:path";
import { launchBrowser } from "../e2e/web/browser.ts";
import { startStaticServer } from "../e2e/web/static_server.ts";
import { syntheticNotes } from "./corpus.ts";
import { FIXTURES_BUNDLE } from "./paths.ts";
import { summarize } from "./timing.ts";

const SIZES = [
  { notes: 10_000, runs: 7 },
  { notes: 50_000, runs: 5 },
];
const FOLDER_ID = "notes";

const SEED = async ({
  folderId,
  notes,
}: {
  folderId: string;
  notes: { date: string; title: string; body: string }[];
}) => {
  const { clearSearchCache, searchIndex } = window.velumarkFixtures;
  await clearSearchCache(folderId);
  searchIndex.clear();
  searchIndex.setFolderId(folderId);
  notes.forEach((note, i) => searchIndex.addDocument({ date: note.date, title: note.title, ts: 1e12 + i }, note.body));
  while ((await searchIndex.getStoredFileMeta(folderId)).size < notes.length) {
    await new Promise((done) => setTimeout(done, 500));
  }
  await searchIndex.saveToIndexedDB();
};

const READS = async (folderId: string) => {
  const { searchIndex } = window.velumarkFixtures;
  let start = performance.now();
  const [text, perFile] = await Promise.all([
    searchIndex.readCachedIndex(folderId),
    searchIndex.getStoredFileMeta(folderId),
  ]);
  const before = performance.now() - start;
  start = performance.now();
  const cache = searchIndex.readFolderCache(folderId);
  const [rebuilt, packed] = await Promise.all([cache.index, cache.meta]);
  const now = performance.now() - start;
  start = performance.now();
  searchIndex.importIndex(text ?? "");
  const importMs = performance.now() - start;
  searchIndex.clear();
  if (rebuilt === null || packed.size !== perFile.size) throw new Error("the two reads disagree");
  return { before, now, importMs };
};

declare global {
  interface Window {
    velumarkFixtures: typeof import("../e2e/fixtures/fixtures.ts");
  }
}

const server = await startStaticServer(resolve(process.cwd(), "build/ui"), {
  "/e2e-fixtures/": dirname(FIXTURES_BUNDLE),
});
const browser = await launchBrowser(true);
try {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.route(`${server.origin}/bench-page`, (route) =>
    route.fulfill({ contentType: "text/html", body: "<!DOCTYPE html><title>bench</title>" }),
  );
  await page.goto(`${server.origin}/bench-page`);
  await page.addScriptTag({ url: "/e2e-fixtures/fixtures.js" });
  for (const { notes, runs } of SIZES) {
    await page.evaluate(SEED, { folderId: FOLDER_ID, notes: syntheticNotes(notes) });
    const figures = { before: [] as number[], now: [] as number[], importMs: [] as number[] };
    for (let i = 0; i < runs; i++) {
      const read = await page.evaluate(READS, FOLDER_ID);
      figures.before.push(read.before);
      figures.now.push(read.now);
      figures.importMs.push(read.importMs);
    }
    const median = (values: number[]) => summarize(values).median.toFixed(1);
    console.log(
      `Chromium ${notes / 1000}k: cache read in two requests (index text, per-file records) ${median(figures.before)} ms; ` +
        `in one (index rebuilt, packed records) ${median(figures.now)} ms; import of the text alone ${median(figures.importMs)} ms`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
