import { readdir } from "node:fs/promises";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const plan = { date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 };
const renames = () => run.host.requests.filter((request) => request.cmd === "fs.remove").length;

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "the plan", plan.ts / 1000);
  await run.state.openFolder(notes, "Notes", notes);
  await run.state.openEditor(plan);
});

afterEach(() => run.end());

describe("a date from the native date input", () => {
  // What the desktop's picker sends while the user goes back three months and closes it, and what a browser's sends.
  it.each([
    {
      picker: "the desktop's, paged back three months",
      opens: true,
      dates: ["2024-04-01", "2024-03-01", "2024-02-01"],
    },
    { picker: "the desktop's, paged away and back", opens: true, dates: ["2024-04-01", "2024-05-01"] },
    { picker: "the desktop's, cleared", opens: true, dates: ["2024-04-01", ""] },
    { picker: "a browser's, with a day picked", opens: false, dates: ["2024-02-01"] },
  ])("from $picker moves the note once, to the last date, when the picker closes", async ({ opens, dates }) => {
    const { state } = run;
    const shell = new EventTarget();
    const commits: Promise<string | null>[] = [];
    const unfollow = state.followDatePicker(shell, (commit) => commits.push(commit));
    if (opens) shell.dispatchEvent(new Event("velumark-date-picker-open"));
    for (const date of dates) {
      const commit = state.dateInputChanged(date);
      if (commit !== null) commits.push(commit);
    }
    await Promise.all(commits);
    // Nothing moves while the desktop's picker is open.
    expect([await readdir(notes), renames()]).toEqual(
      opens ? [["2024-05-01 Plan.md"], 0] : [["2024-02-01 Plan.md"], 1],
    );

    shell.dispatchEvent(new Event("velumark-date-picker-closed"));
    expect(await Promise.all(commits)).toEqual(commits.map(() => null));
    const last = dates.at(-1) || plan.date;
    expect([await readdir(notes), renames(), get(state.editingSnippetId)?.date]).toEqual([
      [`${last} Plan.md`],
      last === plan.date ? 0 : 1,
      last,
    ]);
    unfollow();
  });
});
