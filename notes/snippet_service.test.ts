import { readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { basename, join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { hostVersion, installFsBridge, type FsBridgeDouble } from "./fs_bridge_test_support.ts";
import { encodeNoteListing } from "./note_listing_test_support.ts";
import { snippetKey } from "./snippet.ts";
import { SnippetService } from "./snippet_service.ts";
import { getStorage } from "./storage.ts";

let host: FsBridgeDouble;
let service: SnippetService;

/** Puts files into the notes folder: name → text. */
async function files(entries: Record<string, string>): Promise<void> {
  await Promise.all(Object.entries(entries).map(([name, text]) => writeFile(join(host.folder, name), text)));
}

/** The notes folder as name → text. */
async function folder(): Promise<Record<string, string>> {
  const names = (await readdir(host.folder)).sort();
  return Object.fromEntries(
    await Promise.all(names.map(async (name) => [name, await readFile(join(host.folder, name), "utf8")])),
  );
}

type Operation = Parameters<FsBridgeDouble["answer"]>[1];

/**
 * Makes the double's folder act like one that ignores letter case: a path reaches the entry whose name differs from
 * it only in case. The double's own operations then run on that entry, so versions and their checks still hold.
 */
function ignoreLetterCase(): void {
  const entryFor = async (path: string): Promise<string> => {
    const wanted = basename(path).toLowerCase();
    const found = (await readdir(host.folder)).find((name) => name.toLowerCase() === wanted);
    return found === undefined ? path : join(host.folder, found);
  };
  const [exists, write, read, remove] = ["fs.exists", "fs.write_text_file", "fs.read_text_file", "fs.remove"].map(
    (cmd) => host.operation(cmd),
  ) as [Operation, Operation, Operation, Operation];
  host.answer("fs.exists", async (args, request) =>
    exists({ ...args, path: await entryFor(String(args.path)) }, request),
  );
  host.answer("fs.write_text_file", async (args, request) => {
    const path = await entryFor(decodeURIComponent(request.headers?.path ?? ""));
    return write(args, { ...request, headers: { ...request.headers, path: encodeURIComponent(path) } });
  });
  host.answer("fs.read_text_file", async (args, request) =>
    read({ ...args, path: await entryFor(String(args.path)) }, request),
  );
  host.answer("fs.remove", async (args, request) => {
    const entry = await entryFor(String(args.path));
    const text = await readFile(entry, "utf8");
    const copies = Object.entries(await folder()).filter(
      ([name, other]) => other === text && join(host.folder, name) !== entry,
    );
    const removed = await remove({ ...args, path: entry }, request);
    if (copies.length === 0) lonelyRemovals.push(basename(entry));
    return removed;
  });
}

// Files removed while they held the only copy of their text, under a double that ignores letter case.
let lonelyRemovals: string[] = [];

const writes = () =>
  host.requests.filter((request) => request.cmd === "fs.write_text_file" || request.cmd === "fs.remove");

beforeEach(async () => {
  host = await installFsBridge();
  await getStorage();
  service = new SnippetService(host.folder);
});

afterEach(async () => {
  vi.useRealTimers();
  await host.remove();
});

describe("listing and file operations", () => {
  it("lists the snippets in the backend's order and drops other .md files", async () => {
    await files({ "2024-05-01 Plan.md": "", "notes.md": "", "2024-05-02  Two spaces.md": "", "2024-05-01 x.MD": "" });
    host.answer("fs.list_notes", async () =>
      encodeNoteListing(
        ["notes.md", "2024-05-02  Two spaces.md", "2024-05-01 Plan.md"].map((name) => ({
          name,
          mtime: null,
          version: "",
        })),
      ),
    );
    host.answer("fs.stat", async ({ path }) => ({ mtime: String(path).endsWith("Plan.md") ? 2 : 1 }));
    expect(await service.listSnippetRecords()).toEqual([
      { date: "2024-05-02", title: "Two spaces", ts: 1 },
      { date: "2024-05-01", title: "Plan", ts: 2 },
    ]);
  });

  it("tells each listed snippet's version by its key, as the host tells it", async () => {
    await files({ "2024-05-01 Plan.md": "plan", "2024-05-02 Trip.md": "trip", "notes.md": "" });
    const listing = await service.listSnippets();
    expect(listing.records.map(snippetKey).sort()).toEqual(["2024-05-01|Plan", "2024-05-02|Trip"]);
    expect(listing.versions).toEqual(
      new Map([
        ["2024-05-01|Plan", await hostVersion(join(host.folder, "2024-05-01 Plan.md"))],
        ["2024-05-02|Trip", await hostVersion(join(host.folder, "2024-05-02 Trip.md"))],
      ]),
    );
  });

  it("answers the version each write and each new note left, so the next write can expect it", async () => {
    const { record, version } = await service.createNote(new Date(2024, 4, 1, 12));
    const path = join(host.folder, "2024-05-01 Untitled.md");
    expect(version).toBe(await hostVersion(path));
    const saved = await service.writeSnippet(record, "first save", version);
    expect(saved).toBe(await hostVersion(path));
    expect(await service.writeSnippet(record, "second save", saved)).toBe(await hostVersion(path));
    expect(await folder()).toEqual({ "2024-05-01 Untitled.md": "second save" });
  });

  it("lists nothing when no .md file is named as a snippet", async () => {
    await files({ "notes.md": "", "2024-05-01.md": "", "2024-05-01 Plan.txt": "" });
    expect(await service.listSnippetRecords()).toEqual([]);
  });

  it("reads, writes, tests and deletes the file rebuilt from date and title", async () => {
    const plan = { date: "2024-05-01", title: "Plan", ts: 99 };
    expect(await service.snippetExists(plan)).toBe(false);
    await service.writeSnippet(plan, "# Plan");
    expect(await folder()).toEqual({ "2024-05-01 Plan.md": "# Plan" });
    expect(await service.readSnippet({ date: "2024-05-01", title: "Plan" })).toBe("# Plan");
    expect(await service.snippetExists(plan)).toBe(true);
    await service.deleteSnippet(plan);
    expect(await folder()).toEqual({});
  });

  it("reads a snippet listed across two spaces at its rebuilt name, which does not exist", async () => {
    await files({ "2024-05-01  Plan.md": "text" });
    const [listed] = await service.listSnippetRecords();
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(service.readSnippet(listed ?? { date: "", title: "" })).rejects.toMatch(
      `${host.folder}/2024-05-01 Plan.md`,
    );
  });

  it("names the folder by the backend", () => {
    expect(service.name()).toBe(host.folder.split("/").at(-1));
  });
});

describe("createSnippet", () => {
  const may1 = new Date(2024, 4, 1, 12, 0);

  it.each<{ name: string; present: string[]; title: string }>([
    { name: "an empty folder", present: [], title: "Untitled" },
    {
      name: "Untitled and Untitled 1 taken",
      present: ["2024-05-01 Untitled.md", "2024-05-01 Untitled 1.md"],
      title: "Untitled 2",
    },
    { name: "only Untitled 1 taken", present: ["2024-05-01 Untitled 1.md"], title: "Untitled" },
    { name: "Untitled taken on another day", present: ["2024-04-30 Untitled.md"], title: "Untitled" },
  ])("takes $title in $name", async ({ present, title }) => {
    await files(Object.fromEntries(present.map((name) => [name, "kept"])));
    vi.useFakeTimers({ now: 1_714_600_000_000, toFake: ["Date"] });

    expect(await service.createSnippet(may1)).toEqual({ date: "2024-05-01", title, ts: 1_714_600_000_000 });
    expect(await folder()).toEqual({
      ...Object.fromEntries(present.map((name) => [name, "kept"])),
      [`2024-05-01 ${title}.md`]: "",
    });
  });

  it("makes a snippet of the current local day when no day is given", async () => {
    vi.useFakeTimers({ now: new Date(2024, 4, 1, 23, 59), toFake: ["Date"] });
    expect(await service.createSnippet()).toMatchObject({ date: "2024-05-01", title: "Untitled" });
  });

  it("refuses a day that is not a date and writes nothing", async () => {
    await expect(service.createSnippet(new Date(Number.NaN))).rejects.toThrow(
      'Date must be written as YYYY-MM-DD: "NaN-NaN-NaN"',
    );
    expect(writes()).toEqual([]);
  });
});

describe("renameSnippet", () => {
  const plan = { date: "2024-05-01", title: "Plan", ts: 5 };

  it("moves the text to the new date and removes the old file", async () => {
    await files({ "2024-05-01 Plan.md": "# Plan" });
    vi.useFakeTimers({ now: 1_714_600_000_000, toFake: ["Date"] });
    expect(await service.renameSnippet(plan, "2024-05-02", "Plan")).toEqual({
      date: "2024-05-02",
      title: "Plan",
      ts: 1_714_600_000_000,
    });
    expect(await folder()).toEqual({ "2024-05-02 Plan.md": "# Plan" });
  });

  it("refuses to replace another snippet and changes nothing", async () => {
    await files({ "2024-05-01 Plan.md": "plan", "2024-05-01 Notes.md": "notes" });
    await expect(service.renameSnippet(plan, "2024-05-01", "Notes")).rejects.toThrow(
      'Snippet "Notes" already exists on 2024-05-01',
    );
    expect(await folder()).toEqual({ "2024-05-01 Notes.md": "notes", "2024-05-01 Plan.md": "plan" });
    expect(writes()).toEqual([]);
  });

  it.each<{
    name: string;
    present: Record<string, string>;
    title: string;
    outcome: string;
    after: Record<string, string>;
  }>([
    {
      name: "renames the file when only the letter case changes",
      present: { "2024-05-01 Plan.md": "plan" },
      title: "PLAN",
      outcome: "PLAN",
      after: { "2024-05-01 PLAN.md": "plan" },
    },
    {
      name: "refuses a new letter case that another snippet has and changes nothing",
      present: { "2024-05-01 Plan.md": "plan", "2024-05-01 PLAN.md": "other" },
      title: "PLAN",
      outcome: 'Snippet "PLAN" already exists on 2024-05-01',
      after: { "2024-05-01 PLAN.md": "other", "2024-05-01 Plan.md": "plan" },
    },
    {
      name: "writes the text into the same file when the name does not change",
      present: { "2024-05-01 Plan.md": "plan" },
      title: "Plan",
      outcome: "Plan",
      after: { "2024-05-01 Plan.md": "plan" },
    },
  ])("$name", async ({ present, title, outcome, after }) => {
    await files(present);
    const renamed = await service.renameSnippet(plan, "2024-05-01", title).then(
      (snippet) => snippet.title,
      (error: Error) => error.message,
    );
    expect(renamed).toBe(outcome);
    expect(await folder()).toEqual(after);
  });

  it.each<{ name: string; present: Record<string, string>; after: Record<string, string> }>([
    { name: "alone", present: { "2024-05-01 Plan.md": "plan" }, after: { "2024-05-01 PLAN.md": "plan" } },
    {
      name: "beside a note of the spare's name",
      present: { "2024-05-01 Plan.md": "plan", "2024-05-01 PLAN (renaming).md": "kept" },
      after: { "2024-05-01 PLAN (renaming).md": "kept", "2024-05-01 PLAN.md": "plan" },
    },
  ])(
    "gives the one file the new letter case where the file system ignores case, never removing the only copy: $name",
    async ({ present, after }) => {
      await files(present);
      ignoreLetterCase();
      lonelyRemovals = [];
      expect(await service.renameSnippet(plan, "2024-05-01", "PLAN")).toMatchObject({
        date: "2024-05-01",
        title: "PLAN",
      });
      expect(await folder()).toEqual(after);
      expect(lonelyRemovals).toEqual([]);
    },
  );

  it("keeps the text in the spare file when another program takes the new name at that moment", async () => {
    await files({ "2024-05-01 Plan.md": "plan" });
    ignoreLetterCase();
    host.answer("fs.remove", async ({ path }) => {
      await rm(String(path));
      if (String(path).endsWith("Plan.md")) await writeFile(join(host.folder, "2024-05-01 plan.md"), "theirs");
      return null;
    });
    await expect(service.renameSnippet(plan, "2024-05-01", "PLAN")).rejects.toThrow(
      'Snippet "PLAN" could not be made on 2024-05-01; its text is kept in "2024-05-01 PLAN (renaming).md"',
    );
    expect(await folder()).toEqual({ "2024-05-01 PLAN (renaming).md": "plan", "2024-05-01 plan.md": "theirs" });
  });

  it("fails at the read of a vanished file and writes nothing", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(service.renameSnippet(plan, "2024-05-02", "Plan")).rejects.toMatch("failed to open file at path");
    expect(writes()).toEqual([]);
    expect(await folder()).toEqual({});
  });

  it("keeps both files when the old one cannot be deleted", async () => {
    await files({ "2024-05-01 Plan.md": "plan" });
    host.answer("fs.remove", () => Promise.reject("failed to remove path"));
    await expect(service.renameSnippet(plan, "2024-05-01", "Later")).rejects.toBe("failed to remove path");
    expect(await folder()).toEqual({ "2024-05-01 Later.md": "plan", "2024-05-01 Plan.md": "plan" });
  });

  it.each<{ date: string; title: string; message: string }>([
    { date: "2024-05-01", title: "", message: "Title cannot be empty" },
    { date: "2024-05-01", title: " Plan", message: "Title cannot begin or end with white space" },
    { date: "2024-05-01", title: "Plan\u00a0", message: "Title cannot begin or end with white space" },
    { date: "2024-05-01", title: "\t", message: "Title cannot begin or end with white space" },
    { date: "2024-05-01", title: "a\nb", message: "Title cannot contain a line break" },
    { date: "2024-05-01", title: "a\u2028b", message: "Title cannot contain a line break" },
    { date: "2024-05-01", title: "a/b", message: 'Title cannot contain "/" or "\\"' },
    { date: "2024-05-01", title: "a\\b", message: 'Title cannot contain "/" or "\\"' },
    { date: "2024-5-1", title: "Plan", message: 'Date must be written as YYYY-MM-DD: "2024-5-1"' },
    { date: "2024-05-01 ", title: "Plan", message: 'Date must be written as YYYY-MM-DD: "2024-05-01 "' },
    { date: "", title: "Plan", message: 'Date must be written as YYYY-MM-DD: ""' },
    { date: "２０２４-05-01", title: "Plan", message: 'Date must be written as YYYY-MM-DD: "２０２４-05-01"' },
  ])("refuses date $date and title $title before touching the folder", async ({ date, title, message }) => {
    await files({ "2024-05-01 Plan.md": "plan" });
    await expect(service.renameSnippet(plan, date, title)).rejects.toThrow(message);
    expect(host.requests).toEqual([]);
    expect(await folder()).toEqual({ "2024-05-01 Plan.md": "plan" });
  });

  it.each<{ name: string; file: string; listed: string; date: string; title: string; outcome: string; after: string }>([
    {
      name: "moves a title ending in a blank to another day",
      file: "2024-05-01 Plan .md",
      listed: "Plan ",
      date: "2024-05-02",
      title: "Plan ",
      outcome: "Plan ",
      after: "2024-05-02 Plan .md",
    },
    {
      name: "moves a title ending in a no-break space to another day",
      file: "2024-05-01 Plan\u00a0.md",
      listed: "Plan\u00a0",
      date: "2024-05-02",
      title: "Plan\u00a0",
      outcome: "Plan\u00a0",
      after: "2024-05-02 Plan\u00a0.md",
    },
    {
      name: "takes a new title without the blank",
      file: "2024-05-01 Plan .md",
      listed: "Plan ",
      date: "2024-05-01",
      title: "Plan",
      outcome: "Plan",
      after: "2024-05-01 Plan.md",
    },
    {
      name: "still refuses a new title ending in white space",
      file: "2024-05-01 Plan .md",
      listed: "Plan ",
      date: "2024-05-02",
      title: "Plan  ",
      outcome: "Title cannot begin or end with white space",
      after: "2024-05-01 Plan .md",
    },
    {
      name: "still refuses a new date of another layout",
      file: "2024-05-01 Plan .md",
      listed: "Plan ",
      date: "2024-5-2",
      title: "Plan ",
      outcome: 'Date must be written as YYYY-MM-DD: "2024-5-2"',
      after: "2024-05-01 Plan .md",
    },
  ])(
    "of a listed note its title checks would refuse today: $name",
    async ({ file, listed, date, title, outcome, after }) => {
      await files({ [file]: "plan" });
      const [snippet] = await service.listSnippetRecords();
      expect(snippet?.title).toBe(listed);
      const result = await service.renameSnippet(snippet ?? plan, date, title).then(
        (renamed) => renamed.title,
        (error: Error) => error.message,
      );
      expect(result).toBe(outcome);
      expect(await folder()).toEqual({ [after]: "plan" });
    },
  );

  it("accepts a title that holds a bar and inner spaces", async () => {
    await files({ "2024-05-01 Plan.md": "plan" });
    await service.renameSnippet(plan, "2024-13-45", "a | b  c");
    expect(await folder()).toEqual({ "2024-13-45 a | b  c.md": "plan" });
  });
});

describe("moveSnippet", () => {
  const plan = { date: "2024-05-01", title: "Plan" };

  it.each<{ name: string; date: string; title: string; ignoreCase?: boolean; file: string }>([
    { name: "another day", date: "2024-05-02", title: "Plan", file: "2024-05-02 Plan.md" },
    { name: "another title", date: "2024-05-01", title: "Later", file: "2024-05-01 Later.md" },
    { name: "the same name", date: "2024-05-01", title: "Plan", file: "2024-05-01 Plan.md" },
    {
      name: "another letter case where the file system ignores case",
      date: "2024-05-01",
      title: "PLAN",
      ignoreCase: true,
      file: "2024-05-01 PLAN.md",
    },
  ])(
    "to $name answers the new file's version and the text it moved with the version read",
    async ({ date, title, ignoreCase, file }) => {
      await files({ "2024-05-01 Plan.md": "plan" });
      const read = await hostVersion(join(host.folder, "2024-05-01 Plan.md"));
      if (ignoreCase) ignoreLetterCase();
      const moved = await service.moveSnippet(plan, date, title);
      expect(moved).toEqual({
        record: { date, title, ts: expect.any(Number) },
        version: await hostVersion(join(host.folder, file)),
        moved: { text: "plan", exact: true, version: read },
      });
      expect(await folder()).toEqual({ [file]: "plan" });
      expect((await service.listSnippets()).versions).toEqual(new Map([[`${date}|${title}`, moved.version]]));
    },
  );
});

describe("a rename while another program writes the old file after the rename read it", () => {
  const plan = { date: "2024-05-01", title: "Plan" };
  const old = () => join(host.folder, "2024-05-01 Plan.md");
  const THEIRS = "theirs, written while the rename ran";
  const changed = 'Cannot rename "2024-05-01 Plan.md": it changed on disk while it was being renamed';

  it.each<{ name: string; title: string; date: string; ignoreCase?: boolean; moment: string; outcome: () => string }>([
    { name: "to another day", date: "2024-05-02", title: "Plan", moment: "fs.remove", outcome: () => changed },
    { name: "to another title", date: "2024-05-01", title: "Later", moment: "fs.remove", outcome: () => changed },
    {
      name: "to another letter case where the file system ignores case",
      date: "2024-05-01",
      title: "PLAN",
      ignoreCase: true,
      moment: "fs.remove",
      outcome: () => changed,
    },
    {
      name: "to the same name",
      date: "2024-05-01",
      title: "Plan",
      moment: "fs.write_text_file",
      outcome: () => `the file changed on disk since it was read: ${host.folder}/2024-05-01 Plan.md`,
    },
  ])(
    "$name fails and leaves only the old file, with the other program's text",
    async ({ date, title, ignoreCase, moment, outcome }) => {
      await files({ "2024-05-01 Plan.md": "plan" });
      if (ignoreCase) ignoreLetterCase();
      const release = host.hold(moment, "2024-05-01 Plan.md");
      const renaming = service.renameSnippet(plan, date, title).then(
        () => "renamed",
        (error: Error) => error.message,
      );
      await vi.waitFor(() => expect(host.isHolding(moment)).toBe(true));
      await writeFile(old(), THEIRS);
      release();
      expect(await renaming).toBe(outcome());
      expect(await folder()).toEqual({ "2024-05-01 Plan.md": THEIRS });
    },
  );

  it("keeps the new copy too when another program wrote that as well", async () => {
    await files({ "2024-05-01 Plan.md": "plan" });
    const remove = host.operation("fs.remove");
    host.answer("fs.remove", async (args, request) => {
      if (args.path === `${host.folder}/2024-05-01 Plan.md`) {
        await writeFile(old(), THEIRS);
        await writeFile(join(host.folder, "2024-05-02 Plan.md"), "edited copy");
      }
      return remove(args, request);
    });
    await expect(service.renameSnippet(plan, "2024-05-02", "Plan")).rejects.toThrow(
      'Cannot rename "2024-05-01 Plan.md": it changed on disk while it was being renamed',
    );
    expect(await folder()).toEqual({ "2024-05-01 Plan.md": THEIRS, "2024-05-02 Plan.md": "edited copy" });
  });
});

describe("a file another program makes between the existence test and the write", () => {
  it.each<{
    name: string;
    appears: string;
    run: () => Promise<unknown>;
    outcome: unknown;
    after: Record<string, string>;
  }>([
    {
      name: "sends a new snippet on to the next title",
      appears: "2024-05-01 Untitled.md",
      run: () => service.createSnippet(new Date(2024, 4, 1, 12)).then((snippet) => snippet.title),
      outcome: "Untitled 1",
      after: { "2024-05-01 Plan.md": "plan", "2024-05-01 Untitled 1.md": "", "2024-05-01 Untitled.md": "theirs" },
    },
    {
      name: "fails a rename onto its name",
      appears: "2024-05-01 Notes.md",
      run: () =>
        service
          .renameSnippet({ date: "2024-05-01", title: "Plan" }, "2024-05-01", "Notes")
          .catch((error: Error) => error.message),
      outcome: 'Snippet "Notes" already exists on 2024-05-01',
      after: { "2024-05-01 Notes.md": "theirs", "2024-05-01 Plan.md": "plan" },
    },
  ])("$name and stays as it was", async ({ appears, run, outcome, after }) => {
    await files({ "2024-05-01 Plan.md": "plan" });
    const target = join(host.folder, appears);
    let tested = false;
    host.answer("fs.exists", async ({ path }) => {
      if (path === target && !tested) {
        tested = true;
        await writeFile(target, "theirs");
        return false;
      }
      return stat(String(path)).then(
        () => true,
        () => false,
      );
    });
    expect(await run()).toEqual(outcome);
    expect(await folder()).toEqual(after);
  });
});

describe("a note's line ends through the app's \\n-only text, and its byte-order mark gone at the first write", () => {
  const plan = { date: "2024-05-01", title: "Plan" };
  const bytes = async (name: string) => [...(await readFile(join(host.folder, name)))];
  const utf8 = (text: string) => [...new TextEncoder().encode(text)];

  it.each<{ name: string; file: string; read: string; edit: (text: string) => string; written: string }>([
    {
      name: "CR LF and a mark, one line changed",
      file: "\ufeff# Plan\r\n\r\nfirst\r\nsecond\r\n",
      read: "# Plan\n\nfirst\nsecond\n",
      edit: (t) => t.replace("first", "1st"),
      written: "# Plan\r\n\r\n1st\r\nsecond\r\n",
    },
    {
      name: "mixed ends, a line added",
      file: "a\nb\r\nc\n",
      read: "a\nb\nc\n",
      edit: (t) => `${t}d\n`,
      written: "a\nb\r\nc\nd\n",
    },
    { name: "plain \\n", file: "a\nb", read: "a\nb", edit: (t) => `${t}!`, written: "a\nb!" },
    { name: "a mark and \\n", file: "\ufeffa\nb", read: "a\nb", edit: (t) => `${t}!`, written: "a\nb!" },
  ])("$name: reads in \\n, writes the file's own form back", async ({ file, read, edit, written }) => {
    await files({ "2024-05-01 Plan.md": file });
    const text = await service.readSnippet(plan);
    expect(text).toBe(read);
    await service.writeSnippet(plan, edit(text));
    expect(await bytes("2024-05-01 Plan.md")).toEqual(utf8(written));
    await service.writeSnippet(plan, edit(text).replace(/\n$/, ""));
    expect(await bytes("2024-05-01 Plan.md")).toEqual(utf8(written.replace(/\r?\n$/, "")));
  });

  it("keeps the line ends through a rename, which writes the new file without the mark", async () => {
    await files({ "2024-05-01 Plan.md": "\ufeffa\r\nb" });
    const renamed = await service.renameSnippet(plan, "2024-05-02", "Moved");
    expect(await bytes("2024-05-02 Moved.md")).toEqual(utf8("a\r\nb"));
    await service.writeSnippet(renamed, "a\nb\nc");
    expect(await bytes("2024-05-02 Moved.md")).toEqual(utf8("a\r\nb\r\nc"));
  });

  it("makes a new note plain where another program removed one that had a form", async () => {
    await files({ "2024-05-01 Untitled.md": "\ufeffold\r\n" });
    await service.readSnippet({ date: "2024-05-01", title: "Untitled" });
    await rm(join(host.folder, "2024-05-01 Untitled.md"));
    await service.createSnippet(new Date(2024, 4, 1, 12));
    await service.writeSnippet({ date: "2024-05-01", title: "Untitled" }, "new\n");
    expect(await bytes("2024-05-01 Untitled.md")).toEqual(utf8("new\n"));
  });
});
