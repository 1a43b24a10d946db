// Gathers every benchmark's rows into one table, printed and written to build/bench/results.md.
import { writeFile } from "node:fs/promises";
import { RESULTS } from "./paths.ts";
import { loadRows, type ResultRow } from "./results.ts";
import type { Summary } from "./timing.ts";

const FIGURES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13];

const number = (value: number): string => (value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toFixed(2));
const pair = (value: Summary, unit: string): string => `${number(value.median)} / ${number(value.p95)} ${unit}`;

function line(row: ResultRow): string {
  const reference = row.reference ? `${row.reference.name}: ${pair(row.reference.value, row.unit)}` : "—";
  // A reference of zero (a timer that ran on time) gives no ratio.
  const ratio = row.reference && row.reference.value.median > 0 ? `${(row.ours.median / row.reference.value.median).toFixed(2)}×` : "—";
  const verdict = row.target.text === "—" ? "" : row.target.met ? " met" : " **missed**";
  return `| ${row.id} | ${row.figure} | ${pair(row.ours, row.unit)} | ${reference} | ${ratio} | ${row.target.text}${verdict} | ${row.note ?? ""} |`;
}

const rows = await loadRows();
const missing = FIGURES.filter((id) => !rows.some((row) => row.id === id));
const text = [
  "| # | figure | ours (median / p95) | reference (median / p95) | ratio | target | notes |",
  "|---|---|---|---|---|---|---|",
  ...rows.map(line),
  "",
  ...(missing.length > 0 ? [`Not measured in this run: ${missing.join(", ")}.`, ""] : []),
].join("\n");
console.log(`\n${text}`);
await writeFile(RESULTS, text);
console.log(`Written to ${RESULTS}`);
