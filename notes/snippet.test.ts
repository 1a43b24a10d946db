import { afterEach, describe, expect, it } from "vitest";
import {
  compareDisplayOrder,
  formatLocalDate,
  parseSnippetFileName,
  sameSnippet,
  snippetFileName,
  snippetKey,
  splitSnippetKey,
  type Snippet,
} from "./snippet.ts";

const T = 1_714_550_400_000;

describe("parseSnippetFileName", () => {
  it.each<{ name: string; date: string; title: string }>([
    { name: "2024-05-01 Meeting notes.md", date: "2024-05-01", title: "Meeting notes" },
    { name: "2024-13-45 x.md", date: "2024-13-45", title: "x" },
    { name: "2024-05-01 notes.md.md", date: "2024-05-01", title: "notes.md" },
    { name: "2024-05-01 a|b.md", date: "2024-05-01", title: "a|b" },
    { name: "2024-05-01  Plan.md", date: "2024-05-01", title: "Plan" },
    { name: "2024-05-01\tPlan.md", date: "2024-05-01", title: "Plan" },
    { name: "2024-05-01\u00a0Plan.md", date: "2024-05-01", title: "Plan" },
    { name: "2024-05-01\u3000Plan.md", date: "2024-05-01", title: "Plan" },
    { name: "2024-05-01 Plan 😀 β.md", date: "2024-05-01", title: "Plan 😀 β" },
  ])("reads $name as a snippet", ({ name, date, title }) => {
    expect(parseSnippetFileName(name, T)).toEqual({ date, title, ts: T });
  });

  it.each([
    "notes.md",
    "2024-5-1 x.md",
    "2024-05-01.md",
    "2024-05-01 .md",
    "2024-05-01x.md",
    "2024-05-01 x.MD",
    "2024-05-01 x.md.txt",
    "x 2024-05-01 y.md",
    "٢٠٢٤-05-01 x.md",
    "2024-05-01 a\nb.md",
    "2024-05-01 x.md\n",
  ])("leaves %j out", (name) => {
    expect(parseSnippetFileName(name, T)).toBeNull();
  });

  it("rebuilds a canonical name for a title read across two spaces, so it names another file", () => {
    const snippet = parseSnippetFileName("2024-05-01  Plan.md", T);
    expect(snippet && snippetFileName(snippet)).toBe("2024-05-01 Plan.md");
  });
});

describe("snippet key", () => {
  it.each<{ date: string; title: string; key: string }>([
    { date: "2024-05-01", title: "Meeting notes", key: "2024-05-01|Meeting notes" },
    { date: "2024-05-01", title: "a|b", key: "2024-05-01|a|b" },
    { date: "2024-05-01", title: "|", key: "2024-05-01||" },
  ])("$key splits back at its first bar", ({ date, title, key }) => {
    expect(snippetKey({ date, title, ts: 5 })).toBe(key);
    expect(splitSnippetKey(key)).toEqual({ date, title });
  });

  it("refuses a text without a bar", () => {
    expect(() => splitSnippetKey("2024-05-01 Plan")).toThrow("Not a snippet key: 2024-05-01 Plan");
  });
});

describe("sameSnippet", () => {
  const plan: Snippet = { date: "2024-05-01", title: "Plan", ts: 1 };
  it.each<{ name: string; a: Snippet | null | undefined; b: Snippet | null | undefined; same: boolean }>([
    { name: "two empty values", a: null, b: undefined, same: true },
    { name: "an empty value and a record", a: null, b: plan, same: false },
    { name: "a record and an empty value", a: plan, b: undefined, same: false },
    { name: "records differing only in ts", a: plan, b: { date: "2024-05-01", title: "Plan" }, same: true },
    { name: "records differing in title case", a: plan, b: { date: "2024-05-01", title: "plan", ts: 1 }, same: false },
    { name: "records differing in date", a: plan, b: { date: "2024-05-02", title: "Plan", ts: 1 }, same: false },
  ])("$name: $same", ({ a, b, same }) => {
    expect(sameSnippet(a, b)).toBe(same);
  });
});

describe("formatLocalDate", () => {
  const savedTz = process.env.TZ;
  afterEach(() => {
    if (savedTz === undefined) delete process.env.TZ;
    else process.env.TZ = savedTz;
  });

  it.each<{ tz: string; utc: number; day: string }>([
    { tz: "Asia/Tokyo", utc: Date.UTC(2024, 2, 4, 15, 30), day: "2024-03-05" },
    { tz: "Asia/Tokyo", utc: Date.UTC(2024, 2, 4, 14, 59), day: "2024-03-04" },
    { tz: "America/Los_Angeles", utc: Date.UTC(2024, 2, 5, 7, 30), day: "2024-03-04" },
    { tz: "America/Los_Angeles", utc: Date.UTC(2024, 2, 5, 8, 30), day: "2024-03-05" },
    { tz: "UTC", utc: Date.UTC(2024, 11, 31, 23, 59), day: "2024-12-31" },
  ])("gives the local day in $tz", ({ tz, utc, day }) => {
    process.env.TZ = tz;
    expect(formatLocalDate(new Date(utc))).toBe(day);
  });
});

describe("compareDisplayOrder", () => {
  it("sorts latest day first, then latest ts, keeping list order on ties", () => {
    const list: Snippet[] = [
      { date: "2024-05-01", title: "zero", ts: 0 },
      { date: "2024-05-02", title: "older", ts: 100 },
      { date: "2024-05-01", title: "absent" },
      { date: "2024-13-45", title: "odd date", ts: 1 },
      { date: "2024-05-02", title: "newer", ts: 200 },
      { date: "2024-05-01", title: "also zero", ts: 0 },
      { date: "2023-12-31", title: "last year", ts: 999_999 },
    ];
    expect([...list].sort(compareDisplayOrder).map((s) => s.title)).toEqual([
      "odd date",
      "newer",
      "older",
      "zero",
      "absent",
      "also zero",
      "last year",
    ]);
  });
});
