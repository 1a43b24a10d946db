// Gathers every benchmark's rows into one table, printed and written to build/bench/results.md.
import { writeFile } from "node:fs/promises";
import { RESULTS } from "./paths.ts";
import { loadRows, type ResultRow } from "./results.ts";
import type { Summary } from "./timing.ts";

// What each family of rows measures, in table order; a row belongs to the longest name its id starts with.
const ORDER = [
  "start-up",
  "warm-reopen",
  "editor-first-open",
  "search-latency",
  "search-latency-flexsearch",
  "index",
  "link-index",
  "link-rename",
  "bridge-round-trip",
  "bridge-round-trip-save-version-check",
  "folder-listing",
  "asset-serving",
  "editor-open-large-note",
  "views-memory",
  "views-scroll",
  "views-keystroke",
  "views-select-far-note",
  "views-resync-on-focus",
  "images",
  "load",
];

function familyOf(id: string): string | undefined {
  return ORDER.filter((name) => id === name || id.startsWith(`${name}-`)).sort((a, b) => b.length - a.length)[0];
}

// Rows of a family keep the order their benchmark gave them; rows of no listed family come last.
function inTableOrder(rows: readonly ResultRow[]): ResultRow[] {
  const place = (row: ResultRow): number => {
    const family = familyOf(row.id);
    return family === undefined ? ORDER.length : ORDER.indexOf(family);
  };
  return [...rows].sort((a, b) => place(a) - place(b));
}

const number = (value: number): string =>
  value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toFixed(2);
const pair = (value: Summary, unit: string): string => `${number(value.median)} / ${number(value.p95)} ${unit}`;

function line(row: ResultRow): string {
  const reference = row.reference ? `${row.reference.name}: ${pair(row.reference.value, row.unit)}` : "—";
  // A reference of zero (a timer that ran on time) gives no ratio.
  const ratioOf = (ours: number, reference: number): string =>
    reference > 0 ? `${(ours / reference).toFixed(2)}×` : "—";
  const ratio = row.reference
    ? `${ratioOf(row.ours.median, row.reference.value.median)} / ${ratioOf(row.ours.p95, row.reference.value.p95)}`
    : "—";
  const verdict = row.target.text === "—" ? "" : row.target.met ? " met" : " **missed**";
  return `| ${row.id} | ${row.figure} | ${pair(row.ours, row.unit)} | ${reference} | ${ratio} | ${row.target.text}${verdict} | ${row.note ?? ""} |`;
}

const rows = inTableOrder(await loadRows());
const missing = ORDER.filter((name) => !rows.some((row) => familyOf(row.id) === name));
const text = [
  "| id | figure | ours (median / p95) | reference (median / p95) | ratio (median / p95) | target | notes |",
  "|---|---|---|---|---|---|---|",
  ...rows.map(line),
  "",
  ...(missing.length > 0 ? [`Not measured in this run: ${missing.join(", ")}.`, ""] : []),
].join("\n");
console.log(`\n${text}`);
await writeFile(RESULTS, text);
console.log(`Written to ${RESULTS}`);
