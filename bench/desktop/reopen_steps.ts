// Each step of a warm reopen of an unchanged folder on its own, against the C++ floor: the cache read (index bytes
// and file records), the listing, the index's import and the pass on both; then the whole reopen. Given another
// fixture bundle (an earlier build's), its page runs the same in turns with this build's, each in its own home.
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { loadFixtures } from "../../e2e/desktop/page_fixtures.ts";
import { run } from "../../e2e/desktop/processes.ts";
import { makeThrowAwayHome, type TestHome } from "../../e2e/desktop/test_home.ts";
import { FIXTURES_BUNDLE, FS_FLOOR } from "../paths.ts";
import { summarize } from "../timing.ts";
import { launchBenchApp, type BenchApp } from "./driven_app.ts";
import { writeNoteFolder } from "./note_folder.ts";
import { seedCacheScript } from "./seed_cache.ts";
import { WATCH_INDEXING } from "./watch_indexing.ts";

const APP_PAGE = "velumark://localhost/app/";
const SIZES = [
  { notes: 10_000, runs: 5 },
  { notes: 50_000, runs: 3 },
];

// The steps one by one, on the open folder's unchanged cache. The cache is read as a reopen reads it: an earlier
// build in two requests, giving the index as text; this one in one, giving it rebuilt. The import of the text
// alone is timed apart; the pass then runs on the listing and the cache as read.
const STEPS = `
  const [folder] = args;
  const f = window.velumarkFixtures;
  await f.getStorage();
  const service = new f.SnippetService(folder);
  const id = service.name();
  const index = f.searchIndex;
  const read = () => index.readFolderCache
    ? index.readFolderCache(id)
    : { index: index.readCachedIndex(id), meta: index.getStoredFileMeta(id) };
  let start = performance.now();
  const cache = read();
  const [cached, meta] = await Promise.all([cache.index, cache.meta]);
  const cacheMs = performance.now() - start;
  start = performance.now();
  const listing = await service.listSnippets();
  const listMs = performance.now() - start;
  const text = await index.readCachedIndex(id);
  start = performance.now();
  index.importIndex(text);
  const importMs = performance.now() - start;
  index.clear();
  start = performance.now();
  await f.indexFolder(folder, listing.records, { index: Promise.resolve(cached), meta: Promise.resolve(meta) });
  const passMs = performance.now() - start;
  return { cacheMs, listMs, importMs, passMs, records: meta.size };
`;

// The whole reopen, from openFolder until the progress reads {n, n, false} and openFolder has returned (it records
// the folder among the recent ones last), with the moments the list was shown and the progress read {n, n, false}.
const REOPEN = `${WATCH_INDEXING}
  const [folder, count] = args;
  const fixtures = window.velumarkFixtures;
  const { indexed, stop } = await watchIndexing(fixtures, folder, count, false);
  const shown = fixtures.get(fixtures.state.snippetList);
  let listed = 0;
  let counted = 0;
  const start = performance.now();
  const stopList = fixtures.state.snippetList.subscribe((list) => {
    if (list !== shown && listed === 0) listed = performance.now() - start;
  });
  indexed.then(() => (counted = performance.now() - start));
  await fixtures.state.openFolder(folder, folder.split("/").pop(), folder);
  const opened = performance.now() - start;
  await indexed;
  const ms = performance.now() - start;
  stop();
  stopList();
  await fixtures.searchIndex.saveToIndexedDB();
  return { ms, listed, counted, opened };
`;

interface Reopened {
  ms: number;
  listed: number;
  counted: number;
  opened: number;
}

interface Steps {
  cacheMs: number;
  listMs: number;
  importMs: number;
  passMs: number;
  records: number;
}

interface Variant {
  name: string;
  app: BenchApp;
  home: TestHome;
  figures: Map<string, number[]>;
}

function note(variant: Variant, figure: string, ms: number): void {
  variant.figures.set(figure, [...(variant.figures.get(figure) ?? []), ms]);
}

async function floorMs(folder: string, file: string): Promise<number> {
  const [, , ms] = (await run(FS_FLOOR, [folder, file])).trim().split(" ");
  return Number(ms);
}

const bundles = [{ name: "this build", bundle: FIXTURES_BUNDLE }];
if (process.argv[2] !== undefined) bundles.unshift({ name: "earlier build", bundle: process.argv[2] });

const display = await startDisplay();
const homes: TestHome[] = [];
const variants: Variant[] = [];
try {
  for (const { name, bundle } of bundles) {
    const home = await makeThrowAwayHome(display.name);
    homes.push(home);
    const app = await launchBenchApp(home);
    await app.session.navigate(APP_PAGE);
    await loadFixtures(app.session, bundle);
    variants.push({ name, app, home, figures: new Map() });
  }
  const floor = new Map<string, number[]>();
  for (const { notes, runs } of SIZES) {
    const size = `${notes / 1000}k`;
    // The host reaches only its own home: each has the same notes.
    const folderOf = (variant: Variant) => join(variant.home.path, `Notes ${size}`);
    const indexFile = join(variants[0]?.home.path ?? "", `cached index ${size}.json`);
    for (const variant of variants) {
      const folder = folderOf(variant);
      await writeNoteFolder(folder, notes);
      const started = Date.now();
      await writeFile(
        indexFile,
        await variant.app.runLong<string>(seedCacheScript("searchIndex.exportIndex()"), folder),
      );
      console.log(`${variant.name}: ${size} cache seeded in ${((Date.now() - started) / 1000).toFixed(0)} s`);
      await variant.app.runLong<Reopened>(REOPEN, folder, notes);
    }
    for (let i = 0; i < runs; i++) {
      for (const variant of variants) {
        const folder = folderOf(variant);
        const steps = await variant.app.runLong<Steps>(STEPS, folder);
        if (steps.records !== notes) throw new Error(`${variant.name} read ${steps.records} file records`);
        note(variant, `${size} cache read as the reopen reads it`, steps.cacheMs);
        note(variant, `${size} listing`, steps.listMs);
        note(variant, `${size} import of the index text`, steps.importMs);
        note(variant, `${size} pass on the listing and the cache read`, steps.passMs);
        const reopened = await variant.app.runLong<Reopened>(REOPEN, folder, notes);
        note(variant, `${size} whole reopen`, reopened.ms);
        note(variant, `${size} whole reopen: list shown at`, reopened.listed);
        note(variant, `${size} whole reopen: progress at {n, n, false} at`, reopened.counted);
        note(variant, `${size} whole reopen: openFolder returned at`, reopened.opened);
      }
      floor.set(size, [...(floor.get(size) ?? []), await floorMs(folderOf(variants[0]!), indexFile)]);
    }
  }
  for (const [size, values] of floor) console.log(`${size} floor: median ${summarize(values).median.toFixed(0)} ms`);
  for (const figure of variants[0]?.figures.keys() ?? []) {
    const medians = variants.map((v) => `${v.name} ${summarize(v.figures.get(figure) ?? []).median.toFixed(1)} ms`);
    console.log(`${figure}: ${medians.join(", ")}`);
  }
} finally {
  await Promise.all(variants.map((variant) => variant.app.quit()));
  await Promise.all(homes.map((home) => home.remove()));
  await display.close();
}
