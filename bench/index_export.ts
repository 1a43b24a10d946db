// Index build, export size and export/import time at 10k and 50k notes, against plain JSON of the notes.
import { FullTextIndex } from "../search/full_text_index.ts";
import { SearchIndex } from "../search/search_index.ts";
import { syntheticNotes, type SyntheticNote } from "./corpus.ts";
import { saveRows, type ResultRow } from "./results.ts";
import { alternate, summarize, timed } from "./timing.ts";

const CASES = [
  { notes: 10_000, runs: 5, buildRuns: 2 },
  { notes: 50_000, runs: 3, buildRuns: 1 },
];
const IMPORT_TARGET_MS = 200;
const MB = 1024 * 1024;

function build(notes: readonly SyntheticNote[]): FullTextIndex {
  const index = FullTextIndex.empty();
  for (const [position, { date, title, body }] of notes.entries())
    index.put({ id: `${date}|${title}`, date, title, body, ts: position });
  return index;
}

const rows: ResultRow[] = [];
for (const { notes: count, runs, buildRuns } of CASES) {
  const notes = syntheticNotes(count);
  const scale = `${count / 1000}k`;
  const label = `${scale} notes`;
  const buildTimes: number[] = [];
  let built = FullTextIndex.empty();
  for (let run = 0; run < buildRuns; run++) buildTimes.push(await timed(() => (built = build(notes))));
  rows.push({
    id: `index-build-${scale}`,
    figure: `index build, ${label}`,
    unit: "ms",
    ours: summarize(buildTimes),
    target: { text: "—", met: true },
  });

  // Imported text is what the app holds after a warm start; importing schedules no save, so nothing runs in between.
  const index = new SearchIndex();
  index.importIndex(JSON.stringify({ ...built.toJSON(), links: [] }));
  built = FullTextIndex.empty();
  const exported = index.exportIndex();
  const raw = JSON.stringify(notes);
  const size = { median: exported.length / MB, p95: exported.length / MB };
  const rawSize = { median: raw.length / MB, p95: raw.length / MB };
  rows.push({
    id: `index-export-size-${scale}`,
    figure: `exportIndex size, ${label}`,
    unit: "MB",
    ours: size,
    reference: { name: "JSON of the notes", value: rawSize },
    target: { text: "—", met: true },
    note: "UTF-16 code units / 2^20",
  });

  const exports = await alternate(
    runs,
    () => index.exportIndex(),
    () => JSON.stringify(notes),
  );
  rows.push({
    id: `index-export-${scale}`,
    figure: `exportIndex, ${label}`,
    unit: "ms",
    ours: exports.ours,
    reference: { name: "JSON.stringify notes", value: exports.reference },
    target: { text: "—", met: true },
  });
  const imports = await alternate(
    runs,
    () => index.importIndex(exported),
    () => JSON.parse(raw),
  );
  const isTarget = count === 10_000;
  rows.push({
    id: `index-import-${scale}`,
    figure: `importIndex, ${label}`,
    unit: "ms",
    ours: imports.ours,
    reference: { name: "JSON.parse notes", value: imports.reference },
    target: isTarget
      ? { text: `≤ ${IMPORT_TARGET_MS} ms`, met: imports.ours.median <= IMPORT_TARGET_MS }
      : { text: "—", met: true },
  });
  console.log(
    `index at ${count}: build ${summarize(buildTimes).median.toFixed(0)} ms, import ${imports.ours.median.toFixed(0)} ms`,
  );
  index.clear();
}
await saveRows("index_export", rows);
