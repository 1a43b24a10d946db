import { performance } from "node:perf_hooks";

/** The middle and the 95th percentile of a set of times, in ms. */
export interface Summary {
  median: number;
  p95: number;
}

/** Nearest-rank percentiles of the times. */
export function summarize(times: readonly number[]): Summary {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (fraction: number): number =>
    sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1))] ?? NaN;
  return { median: at(0.5), p95: at(0.95) };
}

/** Times ours and the reference in turns, so both see the same machine load; returns both summaries. */
export async function alternate(
  runs: number,
  ours: () => unknown,
  reference: () => unknown,
): Promise<{ ours: Summary; reference: Summary }> {
  const [oursTimes = [], referenceTimes = []] = await inTurns(runs, [ours, reference]);
  return { ours: summarize(oursTimes), reference: summarize(referenceTimes) };
}

/** Times every call once per run, in turns, so all see the same machine load; one list of times per call. */
export async function inTurns(runs: number, calls: readonly (() => unknown)[]): Promise<number[][]> {
  const times = calls.map((): number[] => []);
  for (let run = 0; run < runs; run++) {
    for (const [i, call] of calls.entries()) times[i]?.push(await timed(call));
  }
  return times;
}

/** The time one call takes, awaiting its result, in ms. */
export async function timed(call: () => unknown): Promise<number> {
  const start = performance.now();
  await call();
  return performance.now() - start;
}
