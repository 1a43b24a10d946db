import { describe, expect, it } from "vitest";
import { feedRuns } from "./feed_runs.ts";

const snippet = (date: string, title = "t") => ({ date, title, ts: 0 });

describe("feedRuns", () => {
  it("keeps the list's order and cuts it where the month changes, keying a month seen again apart", () => {
    const list = [snippet("2024-05-03"), snippet("2024-05-01"), snippet("2024-04-30"), snippet("2024-05-02"), snippet("2023-05-02")];
    const runs = feedRuns(list);
    expect(runs.map((run) => [run.key, run.start, run.snippets.map((s) => s.date)])).toEqual([
      ["2024-05#0", 0, ["2024-05-03", "2024-05-01"]],
      ["2024-04#0", 2, ["2024-04-30"]],
      ["2024-05#1", 3, ["2024-05-02"]],
      ["2023-05#0", 4, ["2023-05-02"]],
    ]);
    expect(runs.flatMap((run) => run.snippets)).toEqual(list);
  });

  it("gives no run for an empty feed", () => {
    expect(feedRuns([])).toEqual([]);
  });
});
