import type { Snippet } from "../notes/snippet.ts";

/** Consecutive snippets of the feed that share a month, with the list position of the first. */
export interface FeedRun {
  key: string;
  start: number;
  snippets: Snippet[];
}

/** Cuts the feed into runs of one month each, keyed by the month and its how-manieth run. */
export function feedRuns(list: readonly Snippet[]): FeedRun[] {
  const runs: FeedRun[] = [];
  const runsOfMonth = new Map<string, number>();
  let month: string | null = null;
  list.forEach((snippet, index) => {
    const next = snippet.date.slice(0, 7);
    if (next !== month) {
      month = next;
      const seen = runsOfMonth.get(month) ?? 0;
      runsOfMonth.set(month, seen + 1);
      runs.push({ key: `${month}#${seen}`, start: index, snippets: [] });
    }
    runs.at(-1)?.snippets.push(snippet);
  });
  return runs;
}
