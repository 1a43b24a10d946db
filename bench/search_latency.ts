// Search latency per keystroke on a synthetic folder of 10,000 notes (fixed seed), in Node.
import { performance } from "node:perf_hooks";
import { SearchIndex } from "../search/search_index.ts";

const NOTES = 10_000;
const SEED = 20240501;
const WARMUP_RUNS = 5;
const MEASURED_RUNS = 60;
const QUERIES = ["m", "me", "mee", "meet", "meeting", "weekly plan"];
// Notes replaced before the second measurement: removed documents then await purging (below the purge threshold).
const REPLACED = 100;

// Deterministic pseudo-random numbers (mulberry32).
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const next = random(SEED);
const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)] as T;

// A vocabulary of common words and pseudo-words, drawn with a Zipf-like skew as in real text.
const COMMON = [
  "the", "and", "to", "of", "a", "in", "for", "is", "on", "that", "with", "meeting", "meet", "meetings", "memo",
  "member", "message", "method", "milestone", "monday", "month", "weekly", "week", "plan", "plans", "planning",
  "review", "notes", "project", "team", "task", "todo", "idea", "draft", "call", "email", "budget", "design",
];
const SYLLABLES = [..."bcdfghklmnprstvw"].flatMap((consonant) => [..."aeiou"].map((vowel) => consonant + vowel));
const vocabulary = [
  ...COMMON,
  ...Array.from({ length: 30_000 }, () => Array.from({ length: 2 + Math.floor(next() * 3) }, () => pick(SYLLABLES)).join("")),
];
const word = (): string => vocabulary[Math.floor(vocabulary.length * next() ** 3)] as string;
const words = (count: number): string => Array.from({ length: count }, word).join(next() < 0.1 ? ". " : " ");

function note(position: number): { snippet: { date: string; title: string; ts: number }; body: string } {
  const day = new Date(Date.UTC(2020, 0, 1) + position * 3_600_000 * 5).toISOString().slice(0, 10);
  const title = `${words(2 + Math.floor(next() * 4))} ${position}`;
  const lines = Array.from({ length: 3 + Math.floor(next() * 12) }, () => `- ${words(5 + Math.floor(next() * 15))}`);
  return { snippet: { date: day, title, ts: position }, body: `# ${title}\n\n${lines.join("\n")}\n` };
}

function percentile(sorted: readonly number[], fraction: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)] ?? NaN;
}

function measure(index: SearchIndex, query: string): { hits: number; median: number; p95: number } {
  let hits = 0;
  for (let run = 0; run < WARMUP_RUNS; run++) hits = index.search(query).length;
  const times: number[] = [];
  for (let run = 0; run < MEASURED_RUNS; run++) {
    const start = performance.now();
    index.search(query);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { hits, median: percentile(times, 0.5), p95: percentile(times, 0.95) };
}

function table(title: string, index: SearchIndex): void {
  console.log(`\n${title}\n`);
  console.log("| query | hits | median ms | p95 ms |");
  console.log("|---|---:|---:|---:|");
  for (const query of QUERIES) {
    const { hits, median, p95 } = measure(index, query);
    console.log(`| ${query} | ${hits} | ${median.toFixed(2)} | ${p95.toFixed(2)} |`);
  }
}

const index = new SearchIndex();
const notes = Array.from({ length: NOTES }, (_, position) => note(position));
const buildStart = performance.now();
for (const { snippet, body } of notes) index.addDocument(snippet, body);
console.log(`Indexed ${NOTES} synthetic notes (seed ${SEED}) in ${(performance.now() - buildStart).toFixed(0)} ms.`);

table("Search latency, fresh index", index);
for (let i = 0; i < REPLACED; i++) {
  const { snippet, body } = pick(notes);
  index.updateDocument(snippet, `${body}\n${words(5)}`);
}
table(`Search latency, ${REPLACED} replaced notes awaiting purge`, index);
index.clear();
