// A 50k-note folder under load on the real binary under Xvfb (indexing, searches, resyncs,
// 10k saves, 1k outside changes at once). Memory is measured; anything lost fails the run. The folder is
// driven through the test fixtures' own copy of the modules, which the page's views never show.
import { createHash } from "node:crypto";
import { readdir, readFile, stat, unlink, utimes, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { loadFixtures } from "../../e2e/desktop/page_fixtures.ts";
import { makeThrowAwayHome } from "../../e2e/desktop/test_home.ts";
import { FIXTURES_BUNDLE } from "../paths.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchBenchApp, type BenchApp } from "./driven_app.ts";
import { writeNoteFolder } from "./note_folder.ts";
import { settledAppPss } from "./memory.ts";
import { WATCH_INDEXING } from "./watch_indexing.ts";

const APP_PAGE = "velumark://localhost/app/";
const NOTES = 50_000;
// The indexing pass reads 5 files, then pauses 50 ms, by design.
const INDEX_BATCH = 5;
const INDEX_PAUSE_MS = 50;
const QUERIES = ["meeting", "plan review", "roadmap budget", "mileston", "weekly team notes"];
const SEARCH_RUNS = 20;
const SAVES = 10_000;
const SAVE_MEMORY_BOUND_MB = 50;
const OUTSIDE = { changed: 1000, loaded: 100, added: 100, deleted: 100 };

// From openFolder until the progress reads {n, n, false}, without the folder's cached index.
const OPEN_COLD = `${WATCH_INDEXING}
  const [folder, count] = args;
  const fixtures = window.velumarkFixtures;
  const { indexed, stop } = await watchIndexing(fixtures, folder, count, true);
  const start = performance.now();
  await fixtures.state.openFolder(folder, folder.split("/").pop(), folder);
  const listed = performance.now() - start;
  await indexed;
  const ms = performance.now() - start;
  stop();
  return { ms, listed };
`;

const SEARCH = `
  const [queries, runs] = args;
  const { searchIndex } = window.velumarkFixtures;
  const times = [];
  const hits = {};
  for (let run = 0; run < runs; run++) {
    for (const query of queries) {
      const start = performance.now();
      hits[query] = searchIndex.search(query).length;
      times.push(performance.now() - start);
    }
  }
  return { times, hits };
`;

const RESYNC = `
  const { state, get } = window.velumarkFixtures;
  const start = performance.now();
  await state.resync();
  return { ms: performance.now() - start, listed: get(state.snippetList).length };
`;

// Every save but the last goes through the editor's text change and the save that writes the editor's unsaved
// text; the last waits for the editor's own debounced save. Each text differs in content and length.
const SAVE_MANY = `
  const [name, count, head, filler] = args;
  const { state, get } = window.velumarkFixtures;
  const text = (i) => head + i + "\\n\\n" + filler.repeat((i * 37) % 200) + "end " + i + "\\n";
  const snippet = get(state.snippetList).find((record) => record.date + " " + record.title + ".md" === name);
  if (!snippet) throw new Error("the note to save is not listed: " + name);
  await state.openEditor(snippet);
  const times = [];
  const started = performance.now();
  for (let i = 0; i < count - 1; i++) {
    const start = performance.now();
    state.editorTextChanged(text(i));
    await state.autoSaveOnBlur();
    times.push(performance.now() - start);
  }
  state.editorTextChanged(text(count - 1));
  const deadline = Date.now() + 15000;
  while (get(state.isDirty) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  const ms = performance.now() - started;
  const key = snippet.date + "|" + snippet.title;
  const shown = get(state.snippetContents).get(key) === text(count - 1);
  const dirty = get(state.isDirty);
  state.stopEditing();
  return { times, ms, shown, dirty };
`;

// The same texts written as many times straight through the bridge, to a file outside the folder: what the
// host and the bridge alone leave in the page's memory, the reference for the saves' growth.
const WRITE_MANY = `
  const [path, count, head, filler] = args;
  const { invoke } = window.__VELUMARK__;
  const text = (i) => head + i + "\\n\\n" + filler.repeat((i * 37) % 200) + "end " + i + "\\n";
  const encoder = new TextEncoder();
  const headers = { path: encodeURIComponent(path) };
  const started = performance.now();
  for (let i = 0; i < count; i++) await invoke("fs.write_text_file", encoder.encode(text(i)), { headers });
  return performance.now() - started;
`;

// Loads some notes' texts as the feed would, and makes sure the ones to delete are found before they go.
const PREPARE_OUTSIDE = `
  const [loadNames, deleteNames] = args;
  const { state, get, searchIndex } = window.velumarkFixtures;
  const byName = new Map(get(state.snippetList).map((record) => [record.date + " " + record.title + ".md", record]));
  for (const name of loadNames) await state.loadSnippetContent(byName.get(name));
  const findable = deleteNames.filter((name) => {
    const record = byName.get(name);
    return searchIndex.search(record.title).some((hit) => hit.date === record.date && hit.title === record.title);
  }).length;
  return { loaded: loadNames.filter((name) => get(state.snippetContents).has(byName.get(name).date + "|" + byName.get(name).title)).length, findable };
`;

// The resync after the outside changes, then what the page shows: the list, the loaded texts, the search hits.
const RESYNC_CHECKED = `
  const [loadedNames, planted, deleted] = args;
  const { state, get, searchIndex } = window.velumarkFixtures;
  const start = performance.now();
  await state.resync();
  const ms = performance.now() - start;
  const list = get(state.snippetList).map((record) => ({ name: record.date + " " + record.title + ".md", ts: record.ts ?? 0 }));
  const contents = get(state.snippetContents);
  const fileName = (record) => record.date + " " + record.title + ".md";
  const texts = loadedNames.map((name) => {
    const record = get(state.snippetList).find((r) => fileName(r) === name);
    return record ? contents.get(record.date + "|" + record.title) ?? null : null;
  });
  const notFound = planted.filter(([word, name]) => !searchIndex.search(word).some((hit) => fileName(hit) === name)).map(([, name]) => name);
  const stillFound = deleted.filter(([title, name]) => searchIndex.search(title).some((hit) => fileName(hit) === name)).map(([, name]) => name);
  return { ms, list, texts, notFound, stillFound };
`;

const rows: ResultRow[] = [];
const failures: string[] = [];
const single = (value: number) => ({ median: value, p95: value });

function check(ok: boolean, failure: string): boolean {
  if (!ok) {
    failures.push(failure);
    console.error(`LOST: ${failure}`);
  }
  return ok;
}

async function memory(app: BenchApp, id: string, figure: string, note?: string): Promise<number> {
  const summary = await settledAppPss(app);
  rows.push({
    id: `load-memory-${id}`,
    figure: `memory (PSS, all processes), ${figure}`,
    unit: "MB",
    ours: summary,
    target: { text: "—", met: true },
    ...(note ? { note } : {}),
  });
  console.log(`memory ${figure}: ${summary.median.toFixed(0)} MB`);
  return summary.median;
}

// Letters only, so the tokenizer keeps it whole; "q" never occurs in the corpus's syllables.
function uniqueWord(prefix: string, n: number): string {
  let word = "";
  for (let rest = n, i = 0; i < 4; i++, rest = Math.floor(rest / 26)) word += String.fromCharCode(97 + (rest % 26));
  return `q${prefix}${word}`;
}

const SAVE_HEAD = "# Saved under load ✓ é — save ";
const SAVE_FILLER = "typed words, ünïcode and more ";
// The same texts as SAVE_MANY types, lengths going up and down so that a short text follows a longer one.
const savedText = (i: number): string => `${SAVE_HEAD}${i}\n\n${SAVE_FILLER.repeat((i * 37) % 200)}end ${i}\n`;

const notesIn = async (folder: string): Promise<string[]> =>
  (await readdir(folder)).filter((name) => name.endsWith(".md")).sort();

async function hashFolder(folder: string): Promise<Map<string, string>> {
  const hashes = new Map<string, string>();
  for (const name of await readdir(folder))
    hashes.set(
      name,
      createHash("sha256")
        .update(await readFile(join(folder, name)))
        .digest("hex"),
    );
  return hashes;
}

async function openAndSearch(app: BenchApp, folder: string): Promise<void> {
  const cold = await app.runLong<{ ms: number; listed: number }>(OPEN_COLD, folder, NOTES);
  const pauses = (Math.ceil(NOTES / INDEX_BATCH) - 1) * INDEX_PAUSE_MS;
  rows.push({
    id: `load-cold-indexing-${NOTES / 1000}k`,
    figure: `open a ${NOTES / 1000}k-note folder, cold indexing pass`,
    unit: "ms",
    ours: single(cold.ms),
    target: { text: "—", met: true },
    note:
      `one cold pass (no cached index), openFolder to indexingProgress {n, n, false}; listing ${cold.listed.toFixed(0)} ms; ` +
      `the pass's own pauses (50 ms per 5 files) are ≥ ${(pauses / 1000).toFixed(0)} s, ${((100 * pauses) / cold.ms).toFixed(0)} % of it`,
  });
  console.log(`cold pass: ${(cold.ms / 1000).toFixed(0)} s`);
  await memory(
    app,
    "indexed",
    `${NOTES / 1000}k notes listed and indexed, no folder shown`,
    "the page's data and index only: its views show no card (the views-memory rows measure folders shown in the views)",
  );

  const searched = await app.runLong<{ times: number[]; hits: Record<string, number> }>(SEARCH, QUERIES, SEARCH_RUNS);
  rows.push({
    id: `load-search-${NOTES / 1000}k`,
    figure: `search the ${NOTES / 1000}k-note page index`,
    unit: "ms",
    ours: summarize(searched.times),
    target: { text: "—", met: true },
    note: `${SEARCH_RUNS} runs of ${Object.entries(searched.hits)
      .map(([query, hits]) => `"${query}" (${hits} hits)`)
      .join(", ")}`,
  });
  await memory(app, "after-searches", "after the searches");

  const resynced = await app.runLong<{ ms: number; listed: number }>(RESYNC);
  check(resynced.listed === NOTES, `the resync with nothing changed lists ${resynced.listed} notes of ${NOTES}`);
  rows.push({
    id: `load-resync-unchanged-${NOTES / 1000}k`,
    figure: `resync the unchanged ${NOTES / 1000}k-note folder`,
    unit: "ms",
    ours: single(resynced.ms),
    target: { text: "—", met: true },
    note: `state.resync(); ${resynced.listed} notes listed after it`,
  });
  await memory(app, "after-unchanged-resync", "after the unchanged resync");
}

// The page's memory before and after the bare writes, each settled.
async function bareWritesGrowth(
  app: BenchApp,
  path: string,
): Promise<{ before: number; after: number; growth: number; ms: number }> {
  const before = (await settledAppPss(app)).median;
  const ms = await app.runLong<number>(WRITE_MANY, path, SAVES, SAVE_HEAD, SAVE_FILLER);
  const after = (await settledAppPss(app)).median;
  return { before, after, growth: after - before, ms };
}

// Returns the saved note's file name.
async function saveMany(app: BenchApp, folder: string): Promise<string> {
  const names = await notesIn(folder);
  const saved = names[Math.floor(names.length / 2)] ?? "";
  const before = await hashFolder(folder);
  const bare = await bareWritesGrowth(app, join(dirname(folder), "bare writes.md"));
  const memoryBefore = await memory(app, "before-saves", `before ${SAVES / 1000}k saves`);
  const result = await app.runLong<{ times: number[]; ms: number; shown: boolean; dirty: boolean }>(
    SAVE_MANY,
    saved,
    SAVES,
    SAVE_HEAD,
    SAVE_FILLER,
  );
  const after = await hashFolder(folder);

  const last = savedText(SAVES - 1);
  const exact = check(
    Buffer.compare(await readFile(join(folder, saved)), Buffer.from(last, "utf8")) === 0,
    "the saved note does not hold the last text byte for byte",
  );
  const temporary = [...after.keys()].filter((name) => /^\.velumark-.*\.tmp$/u.test(name));
  check(temporary.length === 0, `${temporary.length} .velumark-*.tmp files left in the folder`);
  const others = [...new Set([...before.keys(), ...after.keys()])].filter(
    (name) => name !== saved && before.get(name) !== after.get(name),
  );
  check(others.length === 0, `${others.length} other files changed by the saves (${others.slice(0, 3).join(", ")})`);
  check(result.shown, "the page does not show the last saved text");
  check(!result.dirty, "the editor is still unsaved after the debounced save");
  const memoryAfter = await memory(app, "after-saves", `after ${SAVES / 1000}k saves`);

  const growth = memoryAfter - memoryBefore;
  rows.push({
    id: `load-saves-${SAVES / 1000}k`,
    figure: `${SAVES / 1000}k saves in a row of one note in the ${NOTES / 1000}k folder, per save`,
    unit: "ms",
    ours: summarize(result.times),
    target: { text: "—", met: true },
    note:
      `${((SAVES * 1000) / result.ms).toFixed(0)} saves/s (${(result.ms / 1000).toFixed(1)} s, the last through the 3 s debounce); ` +
      `last text byte for byte: ${exact ? "yes" : "NO"}; tmp files left: ${temporary.length}; other files changed: ${others.length}`,
  });
  rows.push({
    id: `load-saves-${SAVES / 1000}k-memory`,
    figure: `${SAVES / 1000}k saves in a row of one note in the ${NOTES / 1000}k folder through the editor's save: PSS growth (all processes)`,
    unit: "MB",
    ours: single(growth),
    reference: { name: `${SAVES / 1000}k bare fs.write_text_file of the same texts`, value: single(bare.growth) },
    target: { text: `≤ ${SAVE_MEMORY_BOUND_MB} MB`, met: growth <= SAVE_MEMORY_BOUND_MB },
    note:
      `state's text change and save for each but the last, which waits for the debounced save; ` +
      `PSS ${memoryBefore.toFixed(0)} → ${memoryAfter.toFixed(0)} MB, settled before and after; ` +
      `the reference's PSS ${bare.before.toFixed(0)} → ${bare.after.toFixed(0)} MB in ${(bare.ms / 1000).toFixed(1)} s, just before the saves`,
  });
  console.log(`saves: ${((SAVES * 1000) / result.ms).toFixed(0)} /s`);
  return saved;
}

async function outsideChanges(app: BenchApp, folder: string, saved: string): Promise<void> {
  const names = (await notesIn(folder)).filter((name) => name !== saved);
  const step = Math.floor(names.length / (OUTSIDE.changed + OUTSIDE.deleted));
  const picked = Array.from({ length: OUTSIDE.changed + OUTSIDE.deleted }, (_, i) => names[i * step + 1] ?? "");
  const changed = picked.filter((_, i) => i % 11 !== 10).slice(0, OUTSIDE.changed);
  const deleted = picked.filter((name) => !changed.includes(name));
  const loaded = changed.filter((_, i) => i % (OUTSIDE.changed / OUTSIDE.loaded) === 0);
  const titleOf = (name: string): string => name.slice(11, -3);

  const prepared = await app.runLong<{ loaded: number; findable: number }>(PREPARE_OUTSIDE, loaded, deleted);
  check(
    prepared.loaded === loaded.length,
    `only ${prepared.loaded} of ${loaded.length} notes loaded before the changes`,
  );
  check(
    prepared.findable === deleted.length,
    `only ${prepared.findable} of ${deleted.length} notes to delete were found before`,
  );

  const newText = (name: string, word: string): string =>
    `# ${titleOf(name)}\n\nChanged outside while the folder was open: ${word}.\n`;
  const planted: [string, string][] = [];
  const texts = new Map<string, string>();
  const mtime = Math.floor(Date.now() / 1000);
  for (const [i, name] of changed.entries()) {
    const word = uniqueWord("c", i);
    texts.set(name, newText(name, word));
    planted.push([word, name]);
    await writeFile(join(folder, name), texts.get(name) ?? "");
    await utimes(join(folder, name), mtime + i, mtime + i);
  }
  // Added notes are indexed when the feed reads them or by the next pass, not by the resync: only listed here.
  for (let i = 0; i < OUTSIDE.added; i++) {
    const name = `2031-01-01 Added outside ${i}.md`;
    await writeFile(join(folder, name), newText(name, uniqueWord("a", i)));
  }
  for (const name of deleted) await unlink(join(folder, name));

  const result = await app.runLong<{
    ms: number;
    list: { name: string; ts: number }[];
    texts: (string | null)[];
    notFound: string[];
    stillFound: string[];
  }>(
    RESYNC_CHECKED,
    loaded,
    planted,
    deleted.map((name) => [titleOf(name), name]),
  );
  const onDisk = await notesIn(folder);
  const listed = result.list.map((entry) => entry.name).sort();
  const missing = onDisk.filter((name) => !listed.includes(name));
  const extra = listed.filter((name) => !onDisk.includes(name));
  check(
    missing.length === 0 && extra.length === 0 && listed.length === onDisk.length,
    `the list differs from the folder: ${missing.length} missing, ${extra.length} extra, ${listed.length} listed of ${onDisk.length}`,
  );
  const times = new Map(result.list.map((entry) => [entry.name, entry.ts]));
  let stale = 0;
  for (const name of changed) if (times.get(name) !== (await stat(join(folder, name))).mtimeMs) stale++;
  check(stale === 0, `${stale} changed notes listed with their old time`);
  const wrongTexts = loaded.filter((name, i) => result.texts[i] !== texts.get(name)).length;
  check(wrongTexts === 0, `${wrongTexts} of ${loaded.length} loaded changed notes do not show their new text`);
  check(
    result.notFound.length === 0,
    `${result.notFound.length} of ${planted.length} changed notes not found by their new word`,
  );
  check(result.stillFound.length === 0, `${result.stillFound.length} deleted notes still found`);
  const lost = missing.length + extra.length + stale + wrongTexts + result.notFound.length + result.stillFound.length;
  rows.push({
    id: "load-resync-outside-changes",
    figure: `resync after ${OUTSIDE.changed} outside changes, ${OUTSIDE.added} added, ${OUTSIDE.deleted} deleted`,
    unit: "ms",
    ours: single(result.ms),
    target: { text: "0 lost", met: lost === 0 },
    note:
      `state.resync(); list = folder (${onDisk.length} notes): ${missing.length + extra.length === 0 ? "yes" : "NO"}; ` +
      `${loaded.length - wrongTexts} of ${loaded.length} loaded changed notes show their new text; ` +
      `${planted.length - result.notFound.length} of ${planted.length} changed notes found by their planted word; ` +
      `${result.stillFound.length} of ${deleted.length} deleted found; ${lost === 0 ? "all changes taken in, 0 lost" : `${lost} LOST`}`,
  });
  console.log(`resync with outside changes: ${result.ms.toFixed(0)} ms, ${lost} lost`);
  await memory(app, "after-outside-changes", "after the resync of the outside changes");
}

const display = await startDisplay();
const home = await makeThrowAwayHome(display.name);
try {
  const folder = join(home.path, `Notes ${NOTES / 1000}k`);
  await writeNoteFolder(folder, NOTES);
  const app = await launchBenchApp(home);
  try {
    await app.session.navigate(APP_PAGE);
    await memory(app, "idle", "idle on the application page, before the load run");
    await loadFixtures(app.session, FIXTURES_BUNDLE);
    await openAndSearch(app, folder);
    await saveRows("load", rows);
    const saved = await saveMany(app, folder);
    await saveRows("load", rows);
    await outsideChanges(app, folder, saved);
  } finally {
    await app.quit();
  }
} catch (error) {
  failures.push(`the run ended early: ${String(error)}`);
  throw error;
} finally {
  if (failures.length > 0)
    rows.push({
      id: "load-failed",
      figure: `load run: FAILED, ${failures.length} checks`,
      unit: "ms",
      ours: single(0),
      target: { text: "0 lost", met: false },
      note: failures.join("; "),
    });
  await saveRows("load", rows);
  await home.remove();
  await display.close();
}
if (failures.length > 0) {
  console.error(`\nLoad run FAILED:\n  ${failures.join("\n  ")}`);
  process.exitCode = 1;
}
