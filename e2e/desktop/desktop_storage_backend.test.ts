import { mkdir, readdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { FIXTURES_BUNDLE } from "../fixtures/paths.ts";
import { launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { loadFixtures } from "./page_fixtures.ts";
import type { TestHome } from "./test_home.ts";

let home: TestHome;
let app: DrivenApp;
let notes: string;

/** The notes folder as name → text, sub-folders as "(folder)". */
async function folderContents(): Promise<Record<string, string>> {
  const entries = await readdir(notes, { withFileTypes: true });
  return Object.fromEntries(
    await Promise.all(
      entries.map(async (entry) => [
        entry.name,
        entry.isFile() ? await readFile(join(notes, entry.name), "utf8") : "(folder)",
      ]),
    ),
  );
}

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(join(notes, "d.md"), { recursive: true });
  await mkdir(join(notes, "2024-05-01 a"));
  await writeFile(join(notes, "2024-05-01 Plan.md"), "\ufeff# Plan\r\n");
  await utimes(join(notes, "2024-05-01 Plan.md"), 1_714_550_400, 1_714_550_400);
  await writeFile(join(notes, "b.MD"), "b");
  await writeFile(join(notes, "c.txt"), "c");
  app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  await loadFixtures(app.session, FIXTURES_BUNDLE);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("desktop storage backend through the real host", () => {
  it("lists, reads, writes, creates, renames and deletes snippet files of a real folder", async () => {
    const seen = await app.session.run<unknown>(
      `const [folder] = args;
       const { getStorage, SnippetService, DesktopStorageBackend } = window.velumarkFixtures;
       const backend = await getStorage();
       const service = new SnippetService(folder);
       const files = await backend.listFiles(folder);
       const listed = await service.listSnippetRecords();
       const text = await service.readSnippet(listed[0]);
       await service.writeSnippet({ date: "2024-05-03", title: "Café & plan #1? 100%" }, "é ✓\\n");
       const created = await service.createSnippet(new Date(2024, 4, 1, 12));
       const renamed = await service.renameSnippet(listed[0], "2024-05-04", "Plan");
       await service.deleteSnippet(created);
       return {
         desktop: backend instanceof DesktopStorageBackend,
         name: service.name(),
         files,
         text,
         created: created.title,
         renamed: [renamed.date, renamed.title],
         exists: await Promise.all([renamed, created].map((snippet) => service.snippetExists(snippet))),
       };`,
      notes,
    );
    expect(seen).toEqual({
      desktop: true,
      name: "Notes",
      files: [{ name: "2024-05-01 Plan.md", lastModified: 1_714_550_400_000, version: expect.any(String) }],
      text: "# Plan\n",
      created: "Untitled",
      renamed: ["2024-05-04", "Plan"],
      exists: [true, false],
    });
    expect(await folderContents()).toEqual({
      // The rename writes the new file: its line ends stay, its byte-order mark goes.
      "2024-05-04 Plan.md": "# Plan\r\n",
      "2024-05-03 Café & plan #1? 100%.md": "é ✓\n",
      "2024-05-01 a": "(folder)",
      "b.MD": "b",
      "c.txt": "c",
      "d.md": "(folder)",
    });
  });

  it("creates a file only where none exists, and renames a change of letter case into one file", async () => {
    const cases = join(home.path, "Cases");
    await mkdir(cases);
    for (const [name, text] of Object.entries({
      "taken.md": "theirs",
      "2024-05-01 plan.md": "plan",
      "2024-05-01 Notes.md": "notes",
      "2024-05-01 NOTES.md": "other",
    })) {
      await writeFile(join(cases, name), text);
    }
    const seen = await app.session.run<unknown>(
      `const [folder] = args;
       const { getStorage, SnippetService } = window.velumarkFixtures;
       const backend = await getStorage();
       const service = new SnippetService(folder);
       const created = [await backend.createFile(folder, "taken.md", "ours"), await backend.createFile(folder, "new.md", "fresh")];
       const renamed = await service.renameSnippet({ date: "2024-05-01", title: "plan" }, "2024-05-01", "PLAN");
       const refused = await service.renameSnippet({ date: "2024-05-01", title: "Notes" }, "2024-05-01", "NOTES").catch((error) => error.message);
       return { created, renamed: renamed.title, refused };`,
      cases,
    );
    expect(seen).toEqual({
      created: [null, expect.any(String)],
      renamed: "PLAN",
      refused: 'Snippet "NOTES" already exists on 2024-05-01',
    });
    const contents = Object.fromEntries(
      await Promise.all((await readdir(cases)).map(async (name) => [name, await readFile(join(cases, name), "utf8")])),
    );
    expect(contents).toEqual({
      "taken.md": "theirs",
      "new.md": "fresh",
      "2024-05-01 PLAN.md": "plan",
      "2024-05-01 Notes.md": "notes",
      "2024-05-01 NOTES.md": "other",
    });
  });

  it("passes the host's failures on and refuses a file name with a path separator", async () => {
    const failures = await app.session.run<unknown>(
      `const [folder] = args;
       const backend = new window.velumarkFixtures.DesktopStorageBackend();
       const attempts = [
         backend.readFile(folder, "2024-05-09 Gone.md"),
         backend.writeFile(folder, "2024-05-01 a/b.md", "x"),
         backend.listFiles("/etc"),
       ];
       return Promise.all(attempts.map((attempt) => attempt.then(() => "done", (error) => (error instanceof Error ? error.message : error))));`,
      notes,
    );
    expect(failures).toEqual([
      expect.stringContaining(`failed to open file at path: ${notes}/2024-05-09 Gone.md`),
      'Not a file name inside the folder: "2024-05-01 a/b.md"',
      "forbidden path: /etc",
    ]);
    expect(await readdir(join(notes, "2024-05-01 a"))).toEqual([]);
  });
});
