// Benchmark 1: search per keystroke on 10k and 50k synthetic notes, against FlexSearch on the same corpus.
import { performance } from "node:perf_hooks";
import { Index } from "flexsearch";
import { FullTextIndex } from "../search/full_text_index.ts";
import { syntheticNotes, type SyntheticNote } from "./corpus.ts";
import { saveRows, type ResultRow } from "./results.ts";
import { alternate } from "./timing.ts";

const QUERIES = ["m", "me", "mee", "meet", "meeti", "meeting", "weekly plan", "meetng"];
const CASES = [
  { notes: 10_000, runs: 25, targetP95: 16 },
  { notes: 50_000, runs: 8, targetP95: 50 },
];
const WARMUP_RUNS = 3;

function buildOurs(notes: readonly SyntheticNote[]): FullTextIndex {
  const index = FullTextIndex.empty();
  for (const [position, { date, title, body }] of notes.entries()) index.put({ id: `${date}|${title}`, date, title, body, ts: position });
  return index;
}

// Forward tokenization gives the reference prefix matches; it has no fuzzy matching, so the typo finds what it finds.
function buildReference(notes: readonly SyntheticNote[]): Index {
  const index = new Index({ tokenize: "forward" });
  for (const [position, { title, body }] of notes.entries()) index.add(position, `${title}\n${body}`);
  return index;
}

const rows: ResultRow[] = [];
for (const { notes: count, runs, targetP95 } of CASES) {
  const notes = syntheticNotes(count);
  const started = performance.now();
  const ours = buildOurs(notes);
  const built = performance.now();
  const reference = buildReference(notes);
  console.log(`${count} notes indexed: ours ${(built - started).toFixed(0)} ms, FlexSearch ${(performance.now() - built).toFixed(0)} ms`);
  const everyHit = { limit: count };
  for (const query of QUERIES) {
    for (let run = 0; run < WARMUP_RUNS; run++) {
      ours.rank(query);
      reference.search(query, everyHit);
    }
    const hits = ours.rank(query).length;
    const referenceHits = reference.search(query, everyHit).length;
    const times = await alternate(runs, () => ours.rank(query), () => reference.search(query, everyHit));
    rows.push({
      id: 1,
      figure: `search "${query}", ${count / 1000}k notes`,
      unit: "ms",
      ours: times.ours,
      reference: { name: "FlexSearch", value: times.reference },
      target: { text: `p95 ≤ ${targetP95} ms`, met: times.ours.p95 <= targetP95 },
      note: `${hits} hits, FlexSearch ${referenceHits}`,
    });
    console.log(`search "${query}" at ${count}: ${times.ours.median.toFixed(2)} ms vs ${times.reference.median.toFixed(2)} ms`);
  }
}
await saveRows("1_search_latency", rows);
