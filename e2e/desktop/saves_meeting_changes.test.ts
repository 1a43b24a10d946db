import { mkdir, readdir, readFile, rename, rm, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { openFirstCardAtTheEnd, pageReaches } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const MTIME = 1_714_550_400; // seconds
const NAME = "2024-05-01 Plan.md";
const RENAMED = "2024-05-01 Weekly Plan.md";
const TYPED = "The plan for the week and more";
const OUTSIDE = "Changed on the laptop";

let home: TestHome;
let notes: string;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  // The folder opened in an earlier run, which start-up reopens.
  await rememberLastFolder(home, notes, MTIME * 1000);
});

afterEach(async () => {
  await app?.quit();
  app = undefined;
});

afterAll(async () => {
  await home?.remove();
});

/** Starts on a folder holding only "The plan", with the note open in the editor and the caret at the end. */
async function openThePlan(): Promise<DrivenApp> {
  await rm(notes, { recursive: true, force: true });
  await mkdir(notes);
  await writeFile(join(notes, NAME), "The plan");
  await utimes(join(notes, NAME), MTIME, MTIME);
  app = await launchDriven(home);
  await openFirstCardAtTheEnd(home, app);
  return app;
}

async function quit(opened: DrivenApp): Promise<void> {
  await opened.quitWithKeys();
  app = undefined;
}

/** The file's text once it is `text`, or as it stands when it never became that. */
async function fileReaches(name: string, text: string): Promise<string> {
  const path = join(notes, name);
  const read = () => readFile(path, "utf8").catch((error: unknown) => `unreadable: ${String(error)}`);
  await waitFor(`${name} to hold ${JSON.stringify(text)}`, async () =>
    (await read()) === text ? true : undefined,
  ).catch(() => undefined);
  return read();
}

const EDITOR_TEXT = `[...document.querySelectorAll(".floating-editor .cm-line")].map((line) => line.textContent).join("\\n")`;
const editorShows = (text: string) => `(${EDITOR_TEXT}) === ${JSON.stringify(text)}`;

// How a sync client puts its version of the note on disk.
const WRITERS = {
  "replaces the file": async (name: string, text: string) => {
    const temp = join(notes, `.${name}.sync-part`);
    await writeFile(temp, text);
    await rename(temp, join(notes, name));
  },
  "writes the file in place": (name: string, text: string) => writeFile(join(notes, name), text),
};

describe("a save meeting another program's write while the window keeps its focus", () => {
  it.each([
    { meets: "the auto-save", writer: "replaces the file", answer: "Keep My Changes", kept: TYPED },
    { meets: "the auto-save", writer: "writes the file in place", answer: "Load Disk Version", kept: OUTSIDE },
    { meets: "the close on Escape", writer: "writes the file in place", answer: "Keep My Changes", kept: TYPED },
    { meets: "the close on Escape", writer: "replaces the file", answer: "Load Disk Version", kept: OUTSIDE },
  ] as const)("$meets asks when a sync client $writer; $answer leaves the file holding its text", async (row) => {
    const opened = await openThePlan();
    const { session } = opened;
    const closes = row.meets === "the close on Escape";
    // Only the save's own check can find the change: no focus change of the window starts a resync.
    await session.run(`
      window.windowFocusChanges = [];
      for (const type of ["focus", "blur"]) {
        window.addEventListener(type, (event) => event.target === window && window.windowFocusChanges.push(type), true);
      }`);
    await xdotool(home, ["type", "--delay", "30", " for the week"]);
    expect(await session.run(pageReaches(editorShows("The plan for the week")))).toBe(true);
    await WRITERS[row.writer](NAME, OUTSIDE);
    // Keys after the change on disk: the editor's save, 3 s after the last one, or its close, comes after it.
    await xdotool(home, ["type", "--delay", "30", " and more"]);
    if (closes) await xdotool(home, ["key", "Escape"]);
    const asked = `document.querySelector(".conflict-dialog .filename")?.textContent === ${JSON.stringify(NAME)}`;
    expect(await session.run(pageReaches(asked))).toBe(true);
    expect(
      await session.run(
        `return [document.querySelector(".conflict-dialog h3").textContent, window.windowFocusChanges];`,
      ),
    ).toEqual(["File Changed on Disk", []]);
    // Nothing is written while the question waits.
    expect(await readFile(join(notes, NAME), "utf8")).toBe(OUTSIDE);

    await session.click(
      row.answer === "Keep My Changes" ? ".conflict-dialog .keep-local-btn" : ".conflict-dialog .load-disk-btn",
    );
    const settled = closes
      ? `!document.querySelector(".conflict-dialog, .floating-editor") &&
         document.querySelector(".snippet-card .card-content")?.textContent.trim() === ${JSON.stringify(row.kept)}`
      : `${editorShows(row.kept)} && !document.querySelector(".conflict-dialog, .floating-editor .dirty-indicator")`;
    expect(await session.run(pageReaches(settled))).toBe(true);
    expect(await fileReaches(NAME, row.kept)).toBe(row.kept);

    // Quitting writes whatever the page still holds: the answer stands.
    await quit(opened);
    expect(await readFile(join(notes, NAME), "utf8")).toBe(row.kept);
  });
});

// Holds the page's reading of the host's reply to the removal of a file, so the rename that asked for it stays in
// flight until the test lets it go. The bridge itself is frozen; its replies pass through Response.
const HOLD_REMOVALS = `
  window.heldRemovals = [];
  window.holdRemovals = true;
  for (const reader of ["text", "arrayBuffer"]) {
    const read = Response.prototype[reader];
    Response.prototype[reader] = function () {
      const reply = read.call(this);
      if (!window.holdRemovals || !this.url.endsWith("/ipc/fs.remove")) return reply;
      return new Promise((release) => window.heldRemovals.push(release)).then(() => reply);
    };
  }`;
const RELEASE_REMOVALS = `
  window.holdRemovals = false;
  for (const release of window.heldRemovals.splice(0)) release();`;

describe("typing on while a rename of the note is slow", () => {
  it.each([
    { then: "the auto-save is asked", closes: false },
    { then: "the auto-save is asked and Escape closes the editor", closes: true },
  ])("the renamed file gets the text typed after Enter when $then before the rename ends", async (row) => {
    const opened = await openThePlan();
    const { session } = opened;
    await session.run(HOLD_REMOVALS);
    await session.click(".floating-editor .title-input");
    await xdotool(home, ["key", "ctrl+a"]);
    await xdotool(home, ["type", "--delay", "30", "Weekly Plan"]);
    await xdotool(home, ["key", "Return"]);
    expect(await session.run(pageReaches(`window.heldRemovals.length === 1`))).toBe(true);

    // Enter puts the caret in the text, where the keys then go.
    expect(await session.run(pageReaches(`document.activeElement?.closest(".floating-editor .cm-content")`))).toBe(
      true,
    );
    await xdotool(home, ["key", "ctrl+End"]);
    await xdotool(home, ["type", "--delay", "30", " for the week"]);
    expect(await session.run(pageReaches(editorShows("The plan for the week")))).toBe(true);
    // Past the editor's 3 s: its save is asked while the rename still waits, and waits behind it.
    await new Promise((resolve) => setTimeout(resolve, 4000));
    expect(await session.run(`return document.querySelector(".floating-editor .dirty-indicator") !== null;`)).toBe(
      true,
    );
    expect(await readFile(join(notes, RENAMED), "utf8")).toBe("The plan");
    if (row.closes) {
      await xdotool(home, ["key", "Escape"]);
      expect(await session.run(pageReaches(`!document.querySelector(".floating-editor")`))).toBe(true);
    }
    expect(await session.run(`return window.heldRemovals.length;`)).toBe(1);

    await session.run(RELEASE_REMOVALS);
    expect(await fileReaches(RENAMED, "The plan for the week")).toBe("The plan for the week");
    expect(await readdir(notes)).toEqual([RENAMED]);
    const settled = row.closes
      ? `!document.querySelector(".floating-editor")`
      : `${editorShows("The plan for the week")} && !document.querySelector(".floating-editor .dirty-indicator")`;
    expect(await session.run(pageReaches(settled))).toBe(true);
    expect(
      await session.run(`
        const texts = (selector) => [...document.querySelectorAll(selector)].map((node) => node.textContent);
        return {
          list: texts(".snippet-list .snippet-title"),
          feed: texts(".content-panel-inner .card-title"),
          title: document.querySelector(".floating-editor .title-input")?.value ?? null,
          notices: texts(".editor-notice, .conflict-dialog"),
        };`),
    ).toEqual({ list: ["Weekly Plan"], feed: ["Weekly Plan"], title: row.closes ? null : "Weekly Plan", notices: [] });

    // Nothing the page still held comes back under the old name at the quit.
    await quit(opened);
    expect(await readdir(notes)).toEqual([RENAMED]);
    expect(await readFile(join(notes, RENAMED), "utf8")).toBe("The plan for the week");
  });
});
