import { dirname } from "node:path";
import { describe, expect, it } from "vitest";
import { FIXTURES_BUNDLE, type Fixtures } from "../fixtures/paths.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    velumarkFixtures: Fixtures;
  }
}

const web = startWebSuite({ mounts: { "/e2e-fixtures/": dirname(FIXTURES_BUNDLE) }, bypassPolicy: true });

/** Opens the application page with the fixture bundle loaded and a fresh folder "notes" in the origin-private file system. */
async function openPageWithFolder(files: Record<string, string>, folders: string[] = []): Promise<void> {
  await web.page.goto(`${web.server.origin}/app/`);
  await web.page.addScriptTag({ url: "/e2e-fixtures/fixtures.js" });
  await web.page.evaluate(
    async ([files, folders]) => {
      const root = await navigator.storage.getDirectory();
      await root.removeEntry("notes", { recursive: true }).catch(() => undefined);
      const notes = await root.getDirectoryHandle("notes", { create: true });
      for (const [name, text] of Object.entries(files)) {
        const stream = await (await notes.getFileHandle(name, { create: true })).createWritable();
        await stream.write(text);
        await stream.close();
      }
      for (const name of folders) await notes.getDirectoryHandle(name, { create: true });
    },
    [files, folders] as const,
  );
}

/** The folder's entries as name → text, sub-folders as "(folder)". */
function folderContents(): Promise<Record<string, string>> {
  return web.page.evaluate(async () => {
    const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
    const contents: Record<string, string> = {};
    for await (const entry of notes.values())
      contents[entry.name] = entry.kind === "file" ? await (await entry.getFile()).text() : "(folder)";
    return contents;
  });
}

describe("web storage backend on a browser folder", () => {
  it("lists only the .md files of the folder, skipping other cases, other types and sub-folders", async () => {
    await openPageWithFolder({ "a.md": "a", "b.MD": "b", "c.txt": "c" }, ["d.md"]);
    const listed = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      return new window.velumarkFixtures.WebStorageBackend().listFiles(notes);
    });
    // A browser file's version is its modification time and size.
    expect(listed).toEqual([
      { name: "a.md", lastModified: expect.any(Number), version: `${listed[0]?.lastModified}.1` },
    ]);
  });

  it("lists on past a file removed between the folder read and its own read, as a sync client's replace does", async () => {
    await openPageWithFolder({ "2024-05-01 Gone.md": "gone", "2024-05-01 Kept.md": "kept" });
    const listed = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const getFile = FileSystemFileHandle.prototype.getFile;
      // The other program removes the file just as the listing opens it.
      FileSystemFileHandle.prototype.getFile = async function (this: FileSystemFileHandle) {
        if (this.name === "2024-05-01 Gone.md") await notes.removeEntry(this.name);
        return getFile.call(this);
      };
      try {
        return (await new window.velumarkFixtures.WebStorageBackend().listFiles(notes)).map((file) => file.name);
      } finally {
        FileSystemFileHandle.prototype.getFile = getFile;
      }
    });
    expect(listed).toEqual(["2024-05-01 Kept.md"]);
  });

  it("writes a whole new content, reads without a byte-order mark, deletes and tests files", async () => {
    await openPageWithFolder({ "h.md": "hello", "bom.md": "\ufeffmarked" }, ["d.md"]);
    const seen = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const backend = new window.velumarkFixtures.WebStorageBackend();
      await backend.writeFile(notes, "h.md", "x");
      const bom = await backend.readFile(notes, "bom.md");
      await backend.writeFile(notes, "bom.md", bom);
      await backend.writeFile(notes, "new.md", "é ✓");
      const bomBytes = [
        ...new Uint8Array(await (await (await notes.getFileHandle("bom.md")).getFile()).arrayBuffer()),
      ].slice(0, 3);
      const exists = await Promise.all(["h.md", "d.md", "gone.md"].map((name) => backend.fileExists(notes, name)));
      await backend.deleteFile(notes, "new.md");
      const missingRead = await backend.readFile(notes, "gone.md").then(
        () => "read",
        (error: DOMException) => error.name,
      );
      return { name: backend.getFolderName(notes), bom, bomBytes, exists, missingRead };
    });
    expect(seen).toEqual({
      name: "notes",
      bom: "marked",
      bomBytes: [0x6d, 0x61, 0x72],
      exists: [true, false, false],
      missingRead: "NotFoundError",
    });
    expect(await folderContents()).toEqual({ "h.md": "x", "bom.md": "marked", "d.md": "(folder)" });
  });

  it("ends two writes of one file with the later one, though the earlier one's stream is slower", async () => {
    await openPageWithFolder({ "2024-05-01 Plan.md": "v0" });
    const text = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const backend = new window.velumarkFixtures.WebStorageBackend();
      const createWritable = FileSystemFileHandle.prototype.createWritable;
      let release = (): void => undefined;
      const held = new Promise<void>((resolve) => (release = resolve));
      let opened = 0;
      // The first write's stream is held open until the second write was asked for.
      FileSystemFileHandle.prototype.createWritable = async function (this: FileSystemFileHandle, ...options) {
        const stream = await createWritable.apply(this, options);
        if (opened++ > 0) return stream;
        const close = stream.close.bind(stream);
        stream.close = async () => {
          await held;
          return close();
        };
        return stream;
      };
      try {
        const first = backend.writeFile(notes, "2024-05-01 Plan.md", "v1");
        const second = backend.writeFile(notes, "2024-05-01 Plan.md", "v2");
        setTimeout(release, 200);
        await Promise.all([first, second]);
      } finally {
        FileSystemFileHandle.prototype.createWritable = createWritable;
      }
      return backend.readFile(notes, "2024-05-01 Plan.md");
    });
    expect(text).toBe("v2");
    expect(await folderContents()).toEqual({ "2024-05-01 Plan.md": "v2" });
  });

  it("creates a file only where none exists, and renames a change of letter case into one file", async () => {
    await openPageWithFolder({
      "taken.md": "theirs",
      "2024-05-01 plan.md": "plan",
      "2024-05-01 Notes.md": "notes",
      "2024-05-01 NOTES.md": "other",
    });
    const seen = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const { getStorage, SnippetService } = window.velumarkFixtures;
      const backend = await getStorage();
      const service = new SnippetService(notes);
      const created = [
        await backend.createFile(notes, "taken.md", "ours"),
        await backend.createFile(notes, "new.md", "fresh"),
      ];
      const renamed = await service.renameSnippet({ date: "2024-05-01", title: "plan" }, "2024-05-01", "PLAN");
      const refused = await service
        .renameSnippet({ date: "2024-05-01", title: "Notes" }, "2024-05-01", "NOTES")
        .catch((error: Error) => error.message);
      return { created, renamed: renamed.title, refused };
    });
    expect(seen).toEqual({
      // A new file's version, or null where a file was there already.
      created: [null, expect.stringMatching(/^\d+\.5$/)],
      renamed: "PLAN",
      refused: 'Snippet "NOTES" already exists on 2024-05-01',
    });
    expect(await folderContents()).toEqual({
      "taken.md": "theirs",
      "new.md": "fresh",
      "2024-05-01 PLAN.md": "plan",
      "2024-05-01 Notes.md": "notes",
      "2024-05-01 NOTES.md": "other",
    });
  });

  it.each([
    { attempt: "a write expecting the version the app read", operation: "write", expected: "read" },
    { attempt: "a write expecting no file", operation: "write", expected: "absent" },
    { attempt: "a removal expecting the version the app read", operation: "delete", expected: "read" },
  ] as const)(
    "refuses $attempt once another writer has replaced it, keeping their bytes",
    async ({ operation, expected }) => {
      await openPageWithFolder({ "2024-05-01 Plan.md": "read by the app" });
      const refusal = await web.page.evaluate(
        async ([operation, expected]) => {
          const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
          const backend = new window.velumarkFixtures.WebStorageBackend();
          const name = "2024-05-01 Plan.md";
          const read = (await backend.readFileText(notes, name)).version;
          // Another size: a version is time and size, and both writes may fall in one millisecond.
          const stream = await (await notes.getFileHandle(name)).createWritable();
          await stream.write("their longer words");
          await stream.close();
          const version = expected === "read" ? read : expected;
          const attempt =
            operation === "write"
              ? backend.writeFile(notes, name, "mine", version)
              : backend.deleteFile(notes, name, version);
          return attempt.then(
            () => "done",
            (error: Error) => `${error.name}: ${error.message}`,
          );
        },
        [operation, expected] as const,
      );
      expect(refusal).toBe("FileChangedError: the file changed on disk since it was read: 2024-05-01 Plan.md");
      expect(await folderContents()).toEqual({ "2024-05-01 Plan.md": "their longer words" });
    },
  );

  it("writes and removes a file expecting the version now on disk, and answers each write's version", async () => {
    await openPageWithFolder({ "2024-05-01 Plan.md": "theirs", "2024-05-01 Gone.md": "gone" });
    const seen = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const backend = new window.velumarkFixtures.WebStorageBackend();
      const listed = async (name: string) =>
        (await backend.listFiles(notes)).find((file) => file.name === name)?.version;
      const first = await backend.writeFile(notes, "2024-05-01 Plan.md", "mine", await listed("2024-05-01 Plan.md"));
      const firstListed = await listed("2024-05-01 Plan.md");
      const second = await backend.writeFile(notes, "2024-05-01 Plan.md", "mine again", first);
      const fresh = await backend.writeFile(notes, "2024-05-01 New.md", "new", "absent");
      await backend.deleteFile(notes, "2024-05-01 Gone.md", await listed("2024-05-01 Gone.md"));
      return { first, firstListed, second, secondListed: await listed("2024-05-01 Plan.md"), fresh };
    });
    expect(seen).toEqual({
      first: seen.firstListed,
      firstListed: expect.stringMatching(/^\d+\.4$/),
      second: seen.secondListed,
      secondListed: expect.stringMatching(/^\d+\.10$/),
      fresh: expect.stringMatching(/^\d+\.3$/),
    });
    expect(await folderContents()).toEqual({ "2024-05-01 Plan.md": "mine again", "2024-05-01 New.md": "new" });
  });

  it("writes attachments into a sub-folder made when needed, never over one there, though two come at once", async () => {
    await openPageWithFolder({});
    const outcome = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const backend = new window.velumarkFixtures.WebStorageBackend();
      const bytes = (text: string) => new TextEncoder().encode(text);
      const answers = await Promise.all([
        backend.createAttachment(notes, "a b.png", bytes("first")),
        backend.createAttachment(notes, "a b.png", bytes("second")),
      ]);
      const attachments = await notes.getDirectoryHandle("attachments");
      return { answers, text: await (await (await attachments.getFileHandle("a b.png")).getFile()).text() };
    });
    expect(outcome).toEqual({ answers: [true, false], text: "first" });
    expect(await folderContents()).toEqual({ attachments: "(folder)" });
  });

  it("refuses a file name with a path separator in every operation and a folder given as path text", async () => {
    await openPageWithFolder({}, ["2024-05-01 a"]);
    const refusals = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const backend = new window.velumarkFixtures.WebStorageBackend();
      const name = "2024-05-01 a/b.md";
      const attempts = [
        backend.readFile(notes, name),
        backend.writeFile(notes, name, "x"),
        backend.deleteFile(notes, name),
        backend.fileExists(notes, name),
        backend.listFiles("/home/user/Notes"),
      ];
      return Promise.all(
        attempts.map((attempt) =>
          attempt.then(
            () => "done",
            (error: Error) => error.message,
          ),
        ),
      );
    });
    expect(refusals).toEqual([
      ...Array(4).fill('Not a file name inside the folder: "2024-05-01 a/b.md"'),
      "WebStorageBackend requires FileSystemDirectoryHandle",
    ]);
    const inner = await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const names: string[] = [];
      for await (const name of (await notes.getDirectoryHandle("2024-05-01 a")).keys()) names.push(name);
      return names;
    });
    expect(inner).toEqual([]);
  });
});

describe("folder handles", () => {
  it("keeps a saved handle under its fsa: key across a reload, with its permission", async () => {
    await openPageWithFolder({ "2024-05-01 Plan.md": "plan" });
    await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      await window.velumarkFixtures.saveFolderHandle("fsa:notes:1714550400000", notes);
    });

    await web.page.reload();
    await web.page.addScriptTag({ url: "/e2e-fixtures/fixtures.js" });
    const restored = await web.page.evaluate(async () => {
      const { loadFolderHandle, queryFolderPermission, WebStorageBackend } = window.velumarkFixtures;
      const handle = await loadFolderHandle("fsa:notes:1714550400000");
      if (!handle) return null;
      return {
        name: handle.name,
        permission: await queryFolderPermission(handle),
        listed: (await new WebStorageBackend().listFiles(handle)).map((file) => file.name),
        unknown: await loadFolderHandle("fsa:notes:1"),
      };
    });
    expect(restored).toEqual({ name: "notes", permission: "granted", listed: ["2024-05-01 Plan.md"], unknown: null });
  });
});
