import { mkdir, readdir, readFile, rm, symlink, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopStorageBackend } from "./desktop_storage_backend.ts";
import { ABSENT, FileChangedError, type Expected } from "./file_version.ts";
import { hostVersion, installFsBridge, type FsBridgeDouble } from "./fs_bridge_test_support.ts";
import { MalformedListingError } from "./note_listing.ts";
import { encodeNoteListing } from "./note_listing_test_support.ts";

let host: FsBridgeDouble;
let backend: DesktopStorageBackend;

beforeEach(async () => {
  host = await installFsBridge();
  backend = new DesktopStorageBackend();
});

afterEach(async () => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  await host.remove();
});

describe("getFolderName", () => {
  it.each([
    ["/home/user/Notes", "Notes"],
    ["C:\\Users\\user\\Notes", "Notes"],
    ["/home/user/Notes/", "/home/user/Notes/"],
    ["Notes", "Notes"],
  ])("%s gives %s", (path, name) => {
    expect(backend.getFolderName(path)).toBe(name);
  });
});

describe("selectFolder", () => {
  it.each<{ reply: unknown; folder: string | null }>([
    { reply: "/home/user/Notes", folder: "/home/user/Notes" },
    { reply: null, folder: null },
    { reply: "", folder: null },
  ])("opens the folder dialog and gives $folder for $reply", async ({ reply, folder }) => {
    host.answer("dialog.open", async () => reply);
    expect(await backend.selectFolder()).toBe(folder);
    expect(host.requests).toEqual([
      {
        cmd: "dialog.open",
        args: { options: { directory: true, multiple: false, title: "Select Notes Folder" } },
        headers: undefined,
      },
    ]);
  });
});

describe("listFiles", () => {
  it("lists only the files named *.md, timed and versioned by the listing itself", async () => {
    await writeFile(join(host.folder, "a.md"), "a");
    await writeFile(join(host.folder, "b.MD"), "b");
    await writeFile(join(host.folder, "c.txt"), "c");
    await mkdir(join(host.folder, "d.md"));
    await symlink(join(host.folder, "a.md"), join(host.folder, "e.md"));
    await utimes(join(host.folder, "a.md"), 1_714_550_400, 1_714_550_400.5);

    expect(await backend.listFiles(host.folder)).toEqual([
      { name: "a.md", lastModified: 1_714_550_400_500, version: await hostVersion(join(host.folder, "a.md")) },
    ]);
    expect(host.requests.map((r) => [r.cmd, r.args])).toEqual([["fs.list_notes", { path: host.folder }]]);
  });

  it.each<{ name: string; stat: () => Promise<unknown>; lastModified: number; version: string; asked: string[] }>([
    {
      name: "gives a time and a version",
      stat: async () => ({ mtime: 1_714_550_400_123, version: "7.0.3" }),
      lastModified: 1_714_550_400_123,
      version: "7.0.3",
      asked: [],
    },
    {
      name: "gives a time but no version",
      stat: async () => ({ mtime: 1_714_550_400_123 }),
      lastModified: 1_714_550_400_123,
      version: "",
      asked: [],
    },
    {
      name: "has no modification time",
      stat: async () => ({ mtime: null, version: null }),
      lastModified: 1_700_000_000_000,
      version: "",
      asked: [],
    },
    {
      name: "cannot be read",
      stat: () => Promise.reject("failed to get metadata of path"),
      lastModified: 1_700_000_000_000,
      version: "",
      asked: ["fs.exists"],
    },
  ])(
    "asks for the status of a file listed without a time, which $name",
    async ({ stat, lastModified, version, asked }) => {
      vi.useFakeTimers({ now: 1_700_000_000_000, toFake: ["Date"] });
      await writeFile(join(host.folder, ".2024-05-01 a.md"), "");
      host.answer("fs.stat", stat);
      expect(await backend.listFiles(host.folder)).toEqual([{ name: ".2024-05-01 a.md", lastModified, version }]);
      expect(host.requests.map((r) => r.cmd)).toEqual(["fs.list_notes", "fs.stat", ...asked]);
    },
  );

  it("leaves out a file that vanishes between the folder read and its status, as a sync client's replace does", async () => {
    await writeFile(join(host.folder, "2024-05-01 Kept.md"), "kept");
    await writeFile(join(host.folder, "2024-05-01 Gone.md"), "gone");
    // The host lists an entry without a time when its own status found it gone already.
    host.answer("fs.list_notes", async () =>
      encodeNoteListing([
        { name: "2024-05-01 Gone.md", mtime: null, version: "" },
        { name: "2024-05-01 Kept.md", mtime: 1, version: "1.4.7" },
      ]),
    );
    const release = host.hold("fs.stat");
    const listing = backend.listFiles(host.folder);
    await vi.waitFor(() => expect(host.timeline).toContain(`start fs.stat ${host.folder}/2024-05-01 Gone.md`));
    await rm(join(host.folder, "2024-05-01 Gone.md"));
    release();
    expect(await listing).toEqual([{ name: "2024-05-01 Kept.md", lastModified: 1, version: "1.4.7" }]);
  });

  it("fails as a whole when the folder cannot be read", async () => {
    const missing = join(host.folder, "gone");
    await expect(backend.listFiles(missing)).rejects.toMatch(`failed to read directory at path: ${missing}`);
  });

  it("makes each record as the listing is read, and those of the files without a time once they are stated", async () => {
    host.answer("fs.list_notes", async () =>
      encodeNoteListing([
        { name: "b.md", mtime: null, version: "" },
        { name: "a.md", mtime: 5, version: "5.0.1" },
        { name: "c.md", mtime: 7, version: "7.0.2" },
      ]),
    );
    host.answer("fs.stat", async () => ({ mtime: 6, version: "6.0.3" }));
    const made: string[] = [];
    const records = await backend.listFileRecords(host.folder, (name, lastModified, version) => {
      made.push(`${name} ${lastModified} ${version}`);
      return name === "c.md" ? null : { name };
    });
    expect(made).toEqual(["a.md 5 5.0.1", "c.md 7 7.0.2", "b.md 6 6.0.3"]);
    expect(records).toEqual([{ name: "a.md" }, { name: "b.md" }]);
  });

  it("fails with the decoder's error on a reply that is not a listing, and asks nothing more", async () => {
    host.answer("fs.list_notes", async () => [{ name: "a.md", isFile: true }]);
    await expect(backend.listFiles(host.folder)).rejects.toThrow(MalformedListingError);
    expect(host.requests.map((r) => r.cmd)).toEqual(["fs.list_notes"]);
  });
});

describe("reading and writing text", () => {
  it.each<{ name: string; bytes: number[]; text: string }>([
    { name: "drops a leading byte-order mark", bytes: [0xef, 0xbb, 0xbf, 0x68, 0x69], text: "hi" },
    { name: "keeps a byte-order mark that is not leading", bytes: [0x61, 0xef, 0xbb, 0xbf], text: "a\ufeff" },
    { name: "turns malformed bytes into U+FFFD", bytes: [0x61, 0xff, 0x62, 0xc3], text: "a\ufffdb\ufffd" },
    { name: "keeps CR LF line ends", bytes: [0x61, 0x0d, 0x0a, 0x62], text: "a\r\nb" },
  ])("read $name", async ({ bytes, text }) => {
    await writeFile(join(host.folder, "n.md"), new Uint8Array(bytes));
    expect(await backend.readFile(host.folder, "n.md")).toBe(text);
  });

  it("writes UTF-8 without a byte-order mark to the percent-encoded path header", async () => {
    const name = "2024-05-01 Café & plan #1? 100%.md";
    await backend.writeFile(host.folder, name, "é\r\n✓");

    const [request] = host.requests;
    expect(request?.cmd).toBe("fs.write_text_file");
    expect(request?.headers).toEqual({ path: encodeURIComponent(`${host.folder}/${name}`) });
    expect(request?.headers?.path).toMatch(/^%2F.*Caf%C3%A9%20%26%20plan%20%231%3F%20100%25\.md$/);
    expect([...(await readFile(join(host.folder, name)))]).toEqual([0xc3, 0xa9, 0x0d, 0x0a, 0xe2, 0x9c, 0x93]);
  });

  it("replaces the whole content and leaves no byte-order mark behind", async () => {
    const file = join(host.folder, "n.md");
    await writeFile(file, "\ufeffhello");
    await backend.writeFile(host.folder, "n.md", await backend.readFile(host.folder, "n.md"));
    expect(await readFile(file, "utf8")).toBe("hello");
    await backend.writeFile(host.folder, "n.md", "x");
    expect(await readFile(file, "utf8")).toBe("x");
  });

  it.each<{ operation: "read" | "write"; run: () => Promise<unknown> }>([
    { operation: "read", run: () => backend.readFile(host.folder, "missing.md") },
    { operation: "write", run: () => backend.writeFile(host.folder, "missing.md", "x") },
  ])("logs a failed $operation under its tag and passes the same error on", async ({ operation, run }) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    host.answer(`fs.${operation}_text_file`, () => Promise.reject("failed to open file at path: p"));
    await expect(run()).rejects.toBe("failed to open file at path: p");
    expect(log.mock.calls).toEqual([
      [`[DesktopStorage] Failed to ${operation} file: ${host.folder}/missing.md`, "failed to open file at path: p"],
    ]);
  });
});

describe("createFile", () => {
  it("creates a missing file exclusively, through the write's createNew option", async () => {
    const version = await backend.createFile(host.folder, "n.md", "é");
    expect(version).toBe(await hostVersion(join(host.folder, "n.md")));
    expect(host.requests.map((request) => [request.cmd, request.headers])).toEqual([
      ["fs.write_text_file", { path: encodeURIComponent(`${host.folder}/n.md`), options: '{"createNew":true}' }],
    ]);
    expect(await readFile(join(host.folder, "n.md"), "utf8")).toBe("é");
  });

  it("answers null for a file that exists and leaves it as it was, without a log line", async () => {
    await writeFile(join(host.folder, "n.md"), "theirs");
    const log = vi.spyOn(console, "error");
    expect(await backend.createFile(host.folder, "n.md", "ours")).toBeNull();
    expect(await readFile(join(host.folder, "n.md"), "utf8")).toBe("theirs");
    expect(log).not.toHaveBeenCalled();
  });

  const path = () => `${host.folder}/n.md`;
  it.each<{ name: string; write: () => Promise<unknown>; exists?: () => Promise<unknown>; error: string }>([
    {
      name: "an open that failed for another reason",
      write: () => Promise.reject(`failed to open file at path: ${path()} with error: Permission denied`),
      error: "failed to open file at path: PATH with error: Permission denied",
    },
    {
      name: "a failed open after which the existence test fails too",
      write: () => Promise.reject(`failed to open file at path: ${path()} with error: Input/output error`),
      exists: () => Promise.reject(`failed to get metadata of path: ${path()}`),
      error: "failed to open file at path: PATH with error: Input/output error",
    },
    {
      name: "a write that failed after the file was made, whose half is taken away",
      write: async () => {
        await writeFile(path(), "ha");
        return Promise.reject(`failed to write bytes to file at path: ${path()} with error: No space left on device`);
      },
      error: "failed to write bytes to file at path: PATH with error: No space left on device",
    },
  ])("logs and passes on $name, leaving no file", async ({ write, exists, error }) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    host.answer("fs.write_text_file", write);
    if (exists) host.answer("fs.exists", exists);
    const expected = error.replace("PATH", path());
    await expect(backend.createFile(host.folder, "n.md", "half")).rejects.toBe(expected);
    expect(log.mock.calls).toEqual([[`[DesktopStorage] Failed to write file: ${path()}`, expected]]);
    expect(await readdir(host.folder)).toEqual([]);
  });

  it("waits for a write of the same file that is in flight", async () => {
    const releaseWrite = host.hold("fs.write_text_file");
    const write = backend.writeFile(host.folder, "n.md", "saved");
    const created = backend.createFile(host.folder, "n.md", "new");
    releaseWrite();
    await write;
    expect(await created).toBeNull();
    expect(await readFile(join(host.folder, "n.md"), "utf8")).toBe("saved");
  });
});

describe("deleteFile and fileExists", () => {
  it("removes a file, after which it no longer exists", async () => {
    await writeFile(join(host.folder, "n.md"), "x");
    expect(await backend.fileExists(host.folder, "n.md")).toBe(true);
    await backend.deleteFile(host.folder, "n.md");
    expect(await backend.fileExists(host.folder, "n.md")).toBe(false);
    expect(await readdir(host.folder)).toEqual([]);
  });

  it("passes a failed delete on without a log line", async () => {
    const log = vi.spyOn(console, "error");
    await expect(backend.deleteFile(host.folder, "missing.md")).rejects.toMatch("failed to get metadata of path");
    expect(log).not.toHaveBeenCalled();
  });
});

describe("file versions", () => {
  const file = () => join(host.folder, "n.md");
  const write = (text: string, expected?: Expected) => backend.writeFile(host.folder, "n.md", text, expected);
  const listed = async () => (await backend.listFiles(host.folder)).map((entry) => [entry.name, entry.version]);
  // Longer than "ours", so its version differs from ours even where file times are coarse.
  const THEIRS = "theirs, from another program";

  it("a read answers the version of the bytes it read, a write the version it left, as the next listing and read tell", async () => {
    await writeFile(file(), "old");
    const read = await backend.readFileText(host.folder, "n.md");
    expect(read).toEqual({ text: "old", exact: true, version: await hostVersion(file()) });

    const written = await write("new text", read.version);
    expect(written).not.toBe(read.version);
    expect(written).toBe(await hostVersion(file()));
    expect(await listed()).toEqual([["n.md", written]]);
    expect((await backend.readFileText(host.folder, "n.md")).version).toBe(written);
  });

  it.each<{ name: string; run: (current: string) => Promise<unknown>; after: string | null }>([
    { name: "a write expecting the current version", run: (current) => write("mine", current), after: "mine" },
    {
      name: "a write expecting the version the write before it answered",
      run: async (current) => write("mine", await write("first", current)),
      after: "mine",
    },
    {
      name: "a write expecting no file, where none is",
      run: async () => {
        await rm(file());
        return write("mine", ABSENT);
      },
      after: "mine",
    },
    {
      name: "a delete expecting the current version",
      run: (current) => backend.deleteFile(host.folder, "n.md", current),
      after: null,
    },
  ])("$name goes through, and the listing tells the version it answered", async ({ run, after }) => {
    await writeFile(file(), "ours");
    const answered = await run((await hostVersion(file())) ?? "");
    expect(await readFile(file(), "utf8").catch(() => null)).toBe(after);
    expect(await listed()).toEqual(after === null ? [] : [["n.md", answered]]);
  });

  it.each<{ name: string; run: (stale: string) => Promise<unknown> }>([
    {
      name: "a write expecting the version read before another program wrote",
      run: (stale) => write("mine", stale),
    },
    { name: "a write expecting no file, over a file", run: () => write("mine", ABSENT) },
    {
      name: "a delete expecting the version read before another program wrote",
      run: (stale) => backend.deleteFile(host.folder, "n.md", stale),
    },
  ])("$name is refused with a FileChangedError, leaving the other program's file as it was", async ({ run }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await writeFile(file(), "ours");
    const stale = (await hostVersion(file())) ?? "";
    await writeFile(file(), THEIRS);
    const theirs = await hostVersion(file());
    expect(theirs).not.toBe(stale);

    const error = await run(stale).then(
      () => "went through",
      (failure: unknown) => failure,
    );
    expect(error).toBeInstanceOf(FileChangedError);
    expect(error).toMatchObject({
      path: `${host.folder}/n.md`,
      message: `the file changed on disk since it was read: ${host.folder}/n.md`,
    });
    expect(await readFile(file(), "utf8")).toBe(THEIRS);
    expect(await hostVersion(file())).toBe(theirs);
  });

  const path = () => `${host.folder}/n.md`;
  it.each<{ name: string; run: () => Promise<unknown>; sent: () => object }>([
    {
      name: "a write expecting a version names it in the options header",
      run: () => write("x", "12.1.9"),
      sent: () => ({
        cmd: "fs.write_text_file",
        headers: { path: encodeURIComponent(path()), options: '{"expectVersion":"12.1.9"}' },
      }),
    },
    {
      name: "a write expecting no file names that in the options header",
      run: () => write("x", ABSENT),
      sent: () => ({
        cmd: "fs.write_text_file",
        headers: { path: encodeURIComponent(path()), options: '{"expectVersion":"absent"}' },
      }),
    },
    {
      name: "a delete expecting a version names it in its arguments",
      run: () => backend.deleteFile(host.folder, "n.md", "12.1.9"),
      sent: () => ({ cmd: "fs.remove", args: { path: path(), expectVersion: "12.1.9" } }),
    },
    ...[undefined, ""].flatMap((expected) => [
      {
        name: `a write expecting ${JSON.stringify(expected)} sends no options`,
        run: () => write("x", expected),
        sent: () => ({ cmd: "fs.write_text_file", headers: { path: encodeURIComponent(path()) } }),
      },
      {
        name: `a delete expecting ${JSON.stringify(expected)} sends only the path`,
        run: () => backend.deleteFile(host.folder, "n.md", expected),
        sent: () => ({ cmd: "fs.remove", args: { path: path() } }),
      },
    ]),
  ])("$name", async ({ run, sent }) => {
    await writeFile(file(), "ours");
    vi.spyOn(console, "error").mockImplementation(() => {});
    await run().catch(() => undefined);
    expect(host.requests).toEqual([expect.objectContaining(sent())]);
  });
});

describe("refusals", () => {
  const operations: Record<string, (folder: never, name: string) => Promise<unknown>> = {
    listFiles: (folder) => backend.listFiles(folder),
    readFile: (folder, name) => backend.readFile(folder, name),
    writeFile: (folder, name) => backend.writeFile(folder, name, "x"),
    createFile: (folder, name) => backend.createFile(folder, name, "x"),
    deleteFile: (folder, name) => backend.deleteFile(folder, name),
    fileExists: (folder, name) => backend.fileExists(folder, name),
  };

  it.each(Object.entries(operations))("%s refuses a folder that is not a path and sends nothing", async (_, run) => {
    await expect(run({ kind: "directory", name: "Notes" } as never, "a.md")).rejects.toThrow(
      "DesktopStorageBackend requires path string",
    );
    expect(host.requests).toEqual([]);
  });

  it("getFolderName refuses a folder that is not a path", () => {
    expect(() => backend.getFolderName({ kind: "directory" } as never)).toThrow(
      "DesktopStorageBackend requires path string",
    );
  });

  const fileOperations = Object.entries(operations).filter(([name]) => name !== "listFiles");
  it.each(
    fileOperations.flatMap(([operation, run]) =>
      ["2024-05-01 a/b.md", "../x.md", "..", "."].map((name) => ({ operation, run, name })),
    ),
  )("$operation refuses the file name $name and sends nothing", async ({ run, name }) => {
    await mkdir(join(host.folder, "2024-05-01 a"));
    await expect(run(host.folder as never, name)).rejects.toThrow(`Not a file name inside the folder: "${name}"`);
    expect(host.requests).toEqual([]);
    expect(await readdir(join(host.folder, "2024-05-01 a"))).toEqual([]);
  });
});

describe("a backslash in a file name", () => {
  it.each<{ platform: string; userAgent: string; outcome: string; written: string[] }>([
    { platform: "Linux", userAgent: "Mozilla/5.0 (X11; Linux x86_64)", outcome: "written", written: ["a\\b.md"] },
    {
      platform: "Windows",
      userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64)",
      outcome: 'Not a file name inside the folder: "a\\b.md"',
      written: [],
    },
  ])("is a separator only on $platform", async ({ userAgent, outcome, written }) => {
    vi.stubGlobal("navigator", { userAgent });
    expect(
      await backend.writeFile(host.folder, "a\\b.md", "x").then(
        () => "written",
        (error: Error) => error.message,
      ),
    ).toBe(outcome);
    expect(await readdir(host.folder)).toEqual(written);
  });
});

describe("operations on one path", () => {
  it("run in the order asked, so a read waits for the write before it", async () => {
    const file = join(host.folder, "n.md");
    await writeFile(file, "old");
    const releaseWrite = host.hold("fs.write_text_file");

    const write = backend.writeFile(host.folder, "n.md", "new");
    const read = backend.readFile(host.folder, "n.md");
    const otherRead = backend.readFile(host.folder, "other.md").catch(() => "failed");
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await otherRead).toBe("failed");

    releaseWrite();
    await write;
    expect(await read).toBe("new");
    const path = `${host.folder}/n.md`;
    expect(host.timeline.filter((line) => line.endsWith(path))).toEqual([
      `start fs.write_text_file ${path}`,
      `end fs.write_text_file ${path}`,
      `start fs.read_text_file ${path}`,
      `end fs.read_text_file ${path}`,
    ]);
  });

  it("go on after a failed operation", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    host.answer("fs.write_text_file", () => Promise.reject("disk full"));
    const failed = backend.writeFile(host.folder, "n.md", "x");
    const exists = backend.fileExists(host.folder, "n.md");
    await expect(failed).rejects.toBe("disk full");
    expect(await exists).toBe(false);
  });
});
