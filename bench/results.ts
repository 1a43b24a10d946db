import { mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import { PARTS_DIR } from "./paths.ts";
import type { Summary } from "./timing.ts";

/** One line of the table; a figure without a reference leaves it absent. */
export interface ResultRow {
  /** Stable and unique in a run: the name of what is measured ("search-latency-10k"), which the report orders by. */
  id: string;
  figure: string;
  unit: "ms" | "µs" | "MB";
  ours: Summary;
  reference?: { name: string; value: Summary };
  target: { text: string; met: boolean };
  note?: string;
}

/** Replaces the rows of one benchmark, so a rerun of it alone refreshes the report. */
export async function saveRows(benchmark: string, rows: readonly ResultRow[]): Promise<void> {
  await mkdir(PARTS_DIR, { recursive: true });
  await writeFile(`${PARTS_DIR}/${benchmark}.json`, JSON.stringify(rows, null, 1));
}

/** Every benchmark's rows, each benchmark's in the order it saved them. */
export async function loadRows(): Promise<ResultRow[]> {
  const names = await readdir(PARTS_DIR).catch(() => [] as string[]);
  const parts = await Promise.all(
    names
      .filter((name) => name.endsWith(".json"))
      .map(async (name) => JSON.parse(await readFile(`${PARTS_DIR}/${name}`, "utf8")) as ResultRow[]),
  );
  // Rows left by an older run name their figure by number: their ids are read as text all the same.
  return parts.flat().map((row) => ({ ...row, id: String(row.id) }));
}
