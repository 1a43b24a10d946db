import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { invokeInPage, pickInFolderDialog } from "./page_scripts.ts";
import type { TestHome } from "./test_home.ts";

let home: TestHome;
let outside: string;

beforeAll(async () => {
  home = await makeHome();
  outside = await mkdtemp(join(tmpdir(), "velumark-outside-"));
  await writeFile(join(outside, "2024-05-01 Picked.md"), "# Picked\n");
});

afterAll(async () => {
  await home.remove();
  await rm(outside, { recursive: true, force: true });
});

describe("file operations and the folder picker from the page", () => {
  let app: DrivenApp;
  let notes: string;

  beforeAll(async () => {
    notes = join(home.path, "Notes");
    await mkdir(notes);
    app = await launchDriven(home);
    await app.session.navigate("velumark://localhost/app/");
  });

  afterAll(async () => {
    await app.quit();
  });

  it("writes, reads, stats, lists and removes a note under the home folder", async () => {
    const { session } = app;
    const note = join(notes, "2024-05-01 Café plan.md");
    const text = "# Café plan\n\n- ünïcode ✓\n";
    expect(await invokeInPage(session, "fs.write_text_file", text, { path: encodeURIComponent(note) })).toEqual({
      value: null,
    });
    expect(await readFile(note, "utf8")).toBe(text);

    expect(await invokeInPage(session, "fs.read_text_file", { path: note })).toEqual({ value: text });
    const status = (await invokeInPage(session, "fs.stat", { path: note })) as {
      value: { isFile: boolean; size: number; mtime: number; version: string };
    };
    expect(status.value).toMatchObject({ isFile: true, size: Buffer.byteLength(text) });
    // The version the page checks a save against: the time in ns, the size and the inode.
    expect(status.value.version).toMatch(new RegExp(`^\\d+\\.${Buffer.byteLength(text)}\\.\\d+$`));
    expect(status.value.mtime).toBeGreaterThan(Date.now() - 60_000);
    expect(await invokeInPage(session, "fs.read_dir", { path: notes })).toEqual({
      value: [
        {
          name: "2024-05-01 Café plan.md",
          isDirectory: false,
          isFile: true,
          isSymlink: false,
          mtime: status.value.mtime,
          version: status.value.version,
        },
      ],
    });
    expect(await invokeInPage(session, "fs.exists", { path: note })).toEqual({ value: true });

    expect(await invokeInPage(session, "fs.remove", { path: note })).toEqual({ value: null });
    expect(await invokeInPage(session, "fs.exists", { path: note })).toEqual({ value: false });
    await expect(readFile(note)).rejects.toThrow();
  });

  it("refuses paths outside the home folder and parent-folder tricks", async () => {
    const { session } = app;
    for (const operation of ["fs.read_dir", "fs.list_notes"]) {
      expect(await invokeInPage(session, operation, { path: "/etc" })).toEqual({ error: "forbidden path: /etc" });
    }
    expect(await invokeInPage(session, "fs.read_text_file", { path: join(outside, "2024-05-01 Picked.md") })).toEqual({
      error: `forbidden path: ${join(outside, "2024-05-01 Picked.md")}`,
    });
    const escape = (await invokeInPage(session, "fs.read_text_file", { path: `${home.path}/../../etc/passwd` })) as {
      error: string;
    };
    expect(escape.error).toContain("cannot traverse directory, rewrite the path without the use of `../`");
  });

  it("opens a folder outside home to the page once the user picks it in the folder dialog", async () => {
    const { session } = app;
    expect(await pickInFolderDialog(home, session, outside)).toEqual({ value: outside });

    expect(await invokeInPage(session, "fs.read_text_file", { path: join(outside, "2024-05-01 Picked.md") })).toEqual({
      value: "# Picked\n",
    });
    expect(await invokeInPage(session, "fs.read_dir", { path: outside })).toEqual({
      value: [
        {
          name: "2024-05-01 Picked.md",
          isDirectory: false,
          isFile: true,
          isSymlink: false,
          mtime: expect.any(Number),
          version: expect.any(String),
        },
      ],
    });
    // The compact listing tells the picked folder's note its time too: the folder's scope reaches its files.
    const listed = (await invokeInPage(session, "fs.read_dir", { path: outside })) as { value: [{ mtime: number }] };
    expect(
      await session.run(
        `return window.__VELUMARK__.invoke("fs.list_notes", { path: args[0] }).then((reply) => {
           const view = new DataView(reply);
           return { count: view.getUint32(0, true), time: view.getFloat64(8, true) };
         });`,
        outside,
      ),
    ).toEqual({ count: 1, time: listed.value[0].mtime });
  });
});

describe("settings and window state across a quit", () => {
  const appData = () => join(home.env.XDG_DATA_HOME ?? "", "app.velumark");
  const appConfig = () => join(home.env.XDG_CONFIG_HOME ?? "", "app.velumark");
  let placed: { x: number; y: number; width: number; height: number };

  it("writes config.json and .window-state.json when the user quits with the menu's key", async () => {
    const app = await launchDriven(home);
    try {
      await app.session.navigate("velumark://localhost/app/");
      const stored = await app.session.run<unknown>(`
        const store = window.__VELUMARK__;
        const rid = await store.invoke("store.load", { path: "config.json", options: { autoSave: true, defaults: {} } });
        await store.invoke("store.set", { rid, key: "leftPanelWidth", value: 320 });
        await store.invoke("store.set", { rid, key: "recentFolders", value: [{ name: "Notes", path: "/home/a/Notes", lastOpened: 1 }] });
        return store.invoke("store.get", { rid, key: "leftPanelWidth" });`);
      expect(stored).toEqual([320, true]);
      // A page listening for store changes hears each one, with the path, key and new value.
      const heard = await app.session.run<unknown>(`
        const bridge = window.__VELUMARK__;
        const changes = new Promise((resolve) => {
          const handler = bridge.transformCallback((message) => resolve(message));
          bridge.event.registerListener("store://change", 1, handler);
        });
        const rid = await bridge.invoke("store.load", { path: "config.json" });
        await bridge.invoke("store.set", { rid, key: "editorSize", value: { width: 500, height: 400 } });
        return changes;`);
      expect(heard).toEqual({
        event: "store://change",
        payload: {
          path: join(appData(), "config.json"),
          resourceId: expect.any(Number),
          key: "editorSize",
          value: { width: 500, height: 400 },
          exists: true,
        },
      });
      await app.session.setWindowRect({ x: 140, y: 90, width: 900, height: 650 });
      placed = await app.session.windowRect();
    } finally {
      await app.quitWithKeys();
    }

    expect(JSON.parse(await readFile(join(appData(), "config.json"), "utf8"))).toEqual({
      leftPanelWidth: 320,
      editorSize: { width: 500, height: 400 },
      recentFolders: [{ name: "Notes", path: "/home/a/Notes", lastOpened: 1 }],
    });
    const states = JSON.parse(await readFile(join(appConfig(), ".window-state.json"), "utf8"));
    expect(Object.keys(states)).toEqual(["main"]);
    expect(Object.keys(states.main)).toEqual([
      "width",
      "height",
      "x",
      "y",
      "prev_x",
      "prev_y",
      "maximized",
      "visible",
      "decorated",
      "fullscreen",
    ]);
    expect(states.main).toMatchObject({
      width: placed.width,
      height: placed.height,
      maximized: false,
      fullscreen: false,
    });
  });

  it("restores the saved size and position at the next start", async () => {
    const app = await launchDriven(home);
    try {
      expect(await app.session.windowRect()).toEqual(placed);
    } finally {
      await app.quit();
    }
  });
});
