// Listing a notes folder through the bridge, against the C++ readdir + stat of the same folder, with each step
// measured on its own: the host building its reply, and the page decoding it into the snippet records. The JSON
// listing the page used before (fs.read_dir, then its entries filtered and mapped into records) is measured in the
// same run, in turns.
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { loadFixtures } from "../../e2e/desktop/page_fixtures.ts";
import { run } from "../../e2e/desktop/processes.ts";
import { makeThrowAwayHome } from "../../e2e/desktop/test_home.ts";
import { FIXTURES_BUNDLE, FS_FLOOR, LISTING_REPLY } from "../paths.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchBenchApp, type BenchApp } from "./driven_app.ts";
import { writeNoteFolder } from "./note_folder.ts";

const APP_PAGE = "velumark://localhost/app/";
const SIZES = [10_000, 50_000];
const RUNS = 5;
const FLOOR_RATIO = 3;

// The whole listing as the interface asks for it.
const LIST = `
  const fixtures = window.velumarkFixtures;
  await fixtures.getStorage();
  const start = performance.now();
  const list = await new fixtures.SnippetService(args[0]).listSnippetRecords();
  return { ms: performance.now() - start, count: list.length };
`;

// The page's own step: the reply, fetched first, decoded into the records and their versions.
const DECODE = `
  const { readNoteListing, parseSnippetFileName, snippetKey } = window.velumarkFixtures;
  const reply = await window.__VELUMARK__.invoke("fs.list_notes", { path: args[0] });
  const start = performance.now();
  const records = [];
  const versions = new Map();
  readNoteListing(reply, (name, lastModified, version) => {
    const record = parseSnippetFileName(name, lastModified ?? Date.now());
    if (record === null) return;
    records.push(record);
    versions.set(snippetKey(record), version);
  });
  return { ms: performance.now() - start, count: records.length };
`;

// The JSON listing as the page made its records from it before: the bridge parses the reply, the entries are
// filtered, mapped with at most 32 in flight (each timed entry at once), filtered again and made into records.
const BEFORE = `
  const { parseSnippetFileName, snippetKey } = window.velumarkFixtures;
  const start = performance.now();
  const entries = await window.__VELUMARK__.invoke("fs.read_dir", { path: args[0] });
  const received = performance.now();
  const notes = entries.filter((entry) => entry.isFile && entry.name.endsWith(".md"));
  const files = new Array(notes.length);
  let next = 0;
  const worker = async () => {
    while (next < notes.length) {
      const index = next++;
      const entry = notes[index];
      files[index] = await (async () => ({ name: entry.name, lastModified: entry.mtime, version: entry.version ?? "" }))();
    }
  };
  await Promise.all(Array.from({ length: Math.min(32, notes.length) }, worker));
  const records = [];
  const versions = new Map();
  for (const file of files.filter((file) => file !== null)) {
    const record = parseSnippetFileName(file.name, file.lastModified);
    if (record === null) continue;
    records.push(record);
    versions.set(snippetKey(record), file.version);
  }
  const end = performance.now();
  return { ms: end - start, records: end - received, count: records.length };
`;

interface HostReplies {
  compact: number;
  compactBytes: number;
  json: number;
  jsonBytes: number;
}

/** The C++ floor's time: the folder's readdir + stat. */
async function floorMs(folder: string): Promise<number> {
  const [, , ms] = (await run(FS_FLOOR, [folder])).trim().split(" ");
  return Number(ms);
}

/** The host's reply to fs.list_notes and to fs.read_dir built for the folder, as the service builds them. */
async function hostReplies(folder: string): Promise<HostReplies> {
  const [compact, compactBytes, json, jsonBytes] = (await run(LISTING_REPLY, [folder])).trim().split(" ").map(Number);
  return { compact: compact ?? NaN, compactBytes: compactBytes ?? NaN, json: json ?? NaN, jsonBytes: jsonBytes ?? NaN };
}

const median = (values: number[]): number => summarize(values).median;
const ms = (value: number): string => `${value.toFixed(1)} ms`;

async function listing(app: BenchApp, notes: number, folder: string): Promise<ResultRow[]> {
  const ours: number[] = [];
  const before: number[] = [];
  const beforeRecords: number[] = [];
  const decode: number[] = [];
  const floor: number[] = [];
  const host: HostReplies[] = [];
  let count = 0;
  for (let i = 0; i < RUNS; i++) {
    const listed = await app.runLong<{ ms: number; count: number }>(LIST, folder);
    ours.push(listed.ms);
    count = listed.count;
    const old = await app.runLong<{ ms: number; records: number }>(BEFORE, folder);
    before.push(old.ms);
    beforeRecords.push(old.records);
    decode.push((await app.runLong<{ ms: number }>(DECODE, folder)).ms);
    floor.push(await floorMs(folder));
    host.push(await hostReplies(folder));
  }
  const size = `${notes / 1000}k`;
  const summary = summarize(ours);
  const reference = summarize(floor);
  const hostCompact = median(host.map((reply) => reply.compact));
  const hostJson = median(host.map((reply) => reply.json));
  const pageDecode = median(decode);
  const bytes = (which: "compactBytes" | "jsonBytes") => `${((host[0]?.[which] ?? NaN) / 1024).toFixed(0)} KB`;
  return [
    {
      id: `folder-listing-${size}`,
      figure: `open a ${size}-note folder: listSnippetRecords`,
      unit: "ms",
      ours: summary,
      reference: { name: "C++ readdir + stat", value: reference },
      target: { text: `≤ ${FLOOR_RATIO}× the floor`, met: summary.median <= FLOOR_RATIO * reference.median },
      note:
        `${count} records; steps (medians of ${RUNS}): the host's reply ${ms(hostCompact)} (${bytes("compactBytes")}), ` +
        `the page's decode and records ${ms(pageDecode)}, the bridge the rest ` +
        `(${ms(summary.median - hostCompact - pageDecode)}); the JSON listing before, in turns: ${ms(median(before))} ` +
        `(the host's reply ${ms(hostJson)}, ${bytes("jsonBytes")}; the page's records from the parsed entries ${ms(median(beforeRecords))})`,
    },
  ];
}

const display = await startDisplay();
const home = await makeThrowAwayHome(display.name);
try {
  const folders = new Map<number, string>();
  for (const notes of SIZES) {
    const folder = join(home.path, `Notes ${notes / 1000}k`);
    await writeNoteFolder(folder, notes);
    folders.set(notes, folder);
  }
  const app = await launchBenchApp(home);
  const rows: ResultRow[] = [];
  try {
    await app.session.navigate(APP_PAGE);
    await loadFixtures(app.session, FIXTURES_BUNDLE);
    for (const notes of SIZES) {
      const added = await listing(app, notes, folders.get(notes) ?? "");
      rows.push(...added);
      for (const row of added) console.log(`${row.id}: ${row.ours.median.toFixed(1)} ms, ${row.note ?? ""}`);
    }
  } finally {
    await app.quit();
  }
  await saveRows("listing", rows);
} finally {
  await home.remove();
  await display.close();
}
