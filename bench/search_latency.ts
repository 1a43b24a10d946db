// Search per keystroke on 10k and 50k synthetic notes, against MiniSearch ranking the same way and FlexSearch.
import { performance } from "node:perf_hooks";
import { Index } from "flexsearch";
import MiniSearch from "minisearch";
import { FullTextIndex } from "../search/full_text_index.ts";
import { tokenize } from "../search/tokenize.ts";
import { syntheticNotes, type SyntheticNote } from "./corpus.ts";
import { saveRows, type ResultRow } from "./results.ts";
import { inTurns, summarize } from "./timing.ts";

const QUERIES = ["m", "me", "mee", "meet", "meeti", "meeting", "weekly plan", "meetng"];
const CASES = [
  { notes: 10_000, runs: 25, targetP95: 16 },
  { notes: 50_000, runs: 8, targetP95: 50 },
];
const WARMUP_RUNS = 3;
const TARGET_RATIO = 0.25;

interface Indexed {
  id: number;
  date: string;
  title: string;
  body: string;
  ts: number;
}

function buildOurs(notes: readonly Indexed[]): FullTextIndex {
  const index = FullTextIndex.empty();
  for (const { date, title, body, ts } of notes) index.put({ id: `${date}|${title}`, date, title, body, ts });
  return index;
}

// Our tokenizer and lower-casing, fields and boosts; prefix always, fuzzy (at most 0.2 × length, 6 at most) only
// above 4 code units, AND. MiniSearch's defaults are the same BM25+ constants and prefix and fuzzy weights.
function buildMiniSearch(notes: readonly Indexed[]): MiniSearch<Indexed> {
  const index = new MiniSearch<Indexed>({
    fields: ["title", "body"],
    storeFields: ["date", "title", "ts"],
    tokenize,
    processTerm: (term) => term.toLowerCase(),
    searchOptions: {
      boost: { title: 2 },
      prefix: true,
      fuzzy: (term) => (term.length > 4 ? 0.2 : false),
      maxFuzzy: 6,
      combineWith: "AND",
      weights: { prefix: 0.375, fuzzy: 0.45 },
      bm25: { k: 1.2, b: 0.7, d: 0.5 },
    },
  });
  index.addAll(notes);
  return index;
}

// Forward tokenization gives FlexSearch prefix matches; it neither ranks nor matches fuzzily.
function buildFlexSearch(notes: readonly Indexed[]): Index {
  const index = new Index({ tokenize: "forward" });
  for (const { id, title, body } of notes) index.add(id, `${title}\n${body}`);
  return index;
}

function timedBuild<T>(build: () => T): { index: T; ms: number } {
  const start = performance.now();
  const index = build();
  return { index, ms: performance.now() - start };
}

const slug = (query: string): string => query.replaceAll(" ", "-");

const rows: ResultRow[] = [];
for (const { notes: count, runs, targetP95 } of CASES) {
  const notes = syntheticNotes(count).map((note: SyntheticNote, position) => ({ ...note, id: position, ts: position }));
  const ours = timedBuild(() => buildOurs(notes));
  const mini = timedBuild(() => buildMiniSearch(notes));
  const flex = timedBuild(() => buildFlexSearch(notes));
  console.log(
    `${count} notes indexed: ours ${ours.ms.toFixed(0)} ms, MiniSearch ${mini.ms.toFixed(0)} ms, FlexSearch ${flex.ms.toFixed(0)} ms`,
  );
  const everyHit = { limit: count };
  const size = `${count / 1000}k`;

  const all = { ours: [] as number[], mini: [] as number[], flex: [] as number[] };
  const queryRows: ResultRow[] = [];
  for (const query of QUERIES) {
    const calls = [
      () => ours.index.rank(query),
      () => mini.index.search(query),
      () => flex.index.search(query, everyHit),
    ];
    for (let run = 0; run < WARMUP_RUNS; run++) for (const call of calls) call();
    const hits = ours.index.rank(query).length;
    const miniHits = mini.index.search(query).length;
    const flexHits = flex.index.search(query, everyHit).length;
    const [oursTimes = [], miniTimes = [], flexTimes = []] = await inTurns(runs, calls);
    all.ours.push(...oursTimes);
    all.mini.push(...miniTimes);
    all.flex.push(...flexTimes);
    const summary = summarize(oursTimes);
    const reference = summarize(miniTimes);
    queryRows.push({
      id: `search-latency-${size}-${slug(query)}`,
      figure: `search "${query}", ${size} notes`,
      unit: "ms",
      ours: summary,
      reference: { name: "MiniSearch", value: reference },
      target: { text: `p95 ≤ ${targetP95} ms`, met: summary.p95 <= targetP95 },
      note: `${hits} hits, MiniSearch ${miniHits}; FlexSearch ${flexHits} hits in ${summarize(flexTimes).median.toFixed(2)} ms (median)`,
    });
    console.log(
      `search "${query}" at ${count}: ${summary.p95.toFixed(2)} ms vs MiniSearch ${reference.p95.toFixed(2)} ms (p95)`,
    );
  }
  const summary = summarize(all.ours);
  const reference = summarize(all.mini);
  rows.push(
    {
      id: `search-latency-${size}`,
      figure: `search per keystroke, ${size} notes, every query below`,
      unit: "ms",
      ours: summary,
      reference: { name: "MiniSearch ranking the same way", value: reference },
      // The ratio holds over every keystroke: a query's own p95 is its slowest few runs, one collection can make it.
      target: {
        text: `p95 ≤ ${targetP95} ms and ≤ ${TARGET_RATIO}× MiniSearch's`,
        met: summary.p95 <= targetP95 && summary.p95 <= TARGET_RATIO * reference.p95,
      },
      note:
        `${runs} runs of each of ${QUERIES.length} queries, in turns; MiniSearch with our tokenizer, fields and boosts, prefix, ` +
        `fuzzy above 4 code units, AND, BM25+; index built in ${ours.ms.toFixed(0)} ms, MiniSearch's in ${mini.ms.toFixed(0)} ms`,
    },
    ...queryRows,
  );
  rows.push({
    id: `search-latency-flexsearch-${size}`,
    figure: `search per keystroke, ${size} notes, every query`,
    unit: "ms",
    ours: summary,
    reference: { name: "FlexSearch", value: summarize(all.flex) },
    target: { text: "—", met: true },
    note: "FlexSearch answers another question: prefix matches (forward tokenization), no ranking, no fuzzy matching",
  });
}
await saveRows("search_latency", rows);
