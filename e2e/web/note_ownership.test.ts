import { describe, expect, it } from "vitest";
import {
  firstStart,
  folderNames,
  openMainLayout,
  PICKER_SCRIPT,
  readNote,
  writeOutside,
  type Note,
} from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

// The awkward moments where two paths meet on one note, each met by holding the browser's file system at that moment.

/** A file operation of the page that a test can hold: a file's bytes read, a writable stream opened, an entry removed. */
type HeldOperation = "read" | "write" | "remove";

declare global {
  interface Window {
    /** Armed holds: the first matching operation waits for `release`, once. */
    holds: { operation: HeldOperation; name: string; reached: boolean; release: () => void; released: Promise<void> }[];
    /** The names of the files whose bytes were read as the app reads them (`Blob.arrayBuffer`), in order. */
    fileReads: string[];
    /** Folder listings run to their end. */
    listings: number;
    /** The editor's auto-save timers (3 s) that have fired. */
    autoSaves: number;
    /** Window focus and blur events seen, whoever sent them. */
    windowFocusEvents: number;
  }
}

// Runs before any page script: every file operation of the page passes here, the app's and the other writer's alike.
// In a function of its own, so that its names do not shadow the page's globals (setTimeout above all).
const HOLD_SCRIPT = `(() => {
  window.holds = [];
  window.fileReads = [];
  window.listings = 0;
  window.autoSaves = 0;
  window.windowFocusEvents = 0;
  const waitIfHeld = (operation, name) => {
    const hold = window.holds.find((hold) => hold.operation === operation && hold.name === name && !hold.reached);
    if (hold === undefined) return Promise.resolve();
    hold.reached = true;
    return hold.released;
  };
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function () {
    window.fileReads.push(this.name);
    await waitIfHeld("read", this.name);
    return arrayBuffer.call(this);
  };
  const createWritable = FileSystemFileHandle.prototype.createWritable;
  FileSystemFileHandle.prototype.createWritable = async function (...args) {
    await waitIfHeld("write", this.name);
    return createWritable.apply(this, args);
  };
  const removeEntry = FileSystemDirectoryHandle.prototype.removeEntry;
  FileSystemDirectoryHandle.prototype.removeEntry = async function (name, ...args) {
    await waitIfHeld("remove", name);
    return removeEntry.call(this, name, ...args);
  };
  const values = FileSystemDirectoryHandle.prototype.values;
  FileSystemDirectoryHandle.prototype.values = function (...args) {
    const entries = values.apply(this, args);
    return {
      [Symbol.asyncIterator]() {
        return this;
      },
      async next() {
        const step = await entries.next();
        if (step.done) window.listings += 1;
        return step;
      },
      return: (value) => entries.return?.(value) ?? Promise.resolve({ done: true, value }),
    };
  };
  const setTimeout = window.setTimeout;
  window.setTimeout = function (handler, delay, ...args) {
    if (delay !== 3000 || typeof handler !== "function") return setTimeout(handler, delay, ...args);
    return setTimeout((...given) => {
      window.autoSaves += 1;
      handler(...given);
    }, delay, ...args);
  };
  for (const type of ["focus", "blur"]) {
    window.addEventListener(type, (event) => event.target === window && (window.windowFocusEvents += 1), true);
  }
})();`;

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, HOLD_SCRIPT] });

// Redraws, reads and writes take their time on a busy machine; the auto-save's own wait is 3 s.
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const editor = () => web.page.locator(".floating-editor");
const titleField = () => editor().locator(".title-input");
const dot = () => editor().locator(".dirty-indicator");
const dialog = () => web.page.locator(".conflict-overlay .conflict-dialog");
const documentText = () =>
  editor()
    .locator(".cm-line")
    .evaluateAll((lines) => lines.map((line) => line.textContent ?? "").join("\n"));
const texts = (selector: string) =>
  web.page.locator(selector).evaluateAll((nodes) => nodes.map((node) => node.textContent ?? ""));
const listRows = () => texts(".snippet-list .date-divider, .snippet-list .snippet-title");
const feedRows = () => texts(".content-panel-inner .date-header, .content-panel-inner .card-title");
const cardText = (title: string) =>
  web.page
    .locator(".snippet-card")
    .filter({ has: web.page.locator(".card-title", { hasText: title }) })
    .locator(".card-content")
    .innerText();
const page = <T>(read: () => T) => web.page.evaluate(read);
const focusWindow = () => page(() => window.dispatchEvent(new Event("focus")));
const blurWindow = () => page(() => window.dispatchEvent(new Event("blur")));
const today = () => page(() => new Date().toLocaleDateString("sv"));

/** Arms a hold of the next `operation` on the file `name`; it waits from the moment it is reached until released. */
function hold(operation: HeldOperation, name: string): Promise<void> {
  return web.page.evaluate(
    ([operation, name]) => {
      let release = (): void => undefined;
      const released = new Promise<void>((resolve) => (release = resolve));
      window.holds.push({ operation, name, reached: false, release, released });
    },
    [operation, name] as const,
  );
}

const holdReached = () => poll(() => page(() => window.holds.every((hold) => hold.reached))).toBe(true);
const release = () => page(() => window.holds.forEach((hold) => hold.release()));

async function start(notes: Note[]): Promise<void> {
  await firstStart(web.page, web.server.origin, notes);
  await openMainLayout(web.page, web.server.origin);
}

async function openNote(title: string): Promise<void> {
  await web.page.locator(".snippet-list .snippet-item", { hasText: title }).dblclick();
  await poll(() => titleField().inputValue()).toBe(title);
}

/** Clicks into the text and puts the cursor at its end. */
async function intoText(): Promise<void> {
  await editor().locator(".cm-content").click();
  await web.page.keyboard.press("Control+End");
}

describe("a save meeting another writer's change while the window keeps the focus", () => {
  const PARK: Note[] = [
    { name: "2024-05-01 Budget.md", text: "Numbers" },
    { name: "2024-05-03 Park plan.md", text: "A walk in the park" },
  ];
  const outside = "Rewritten by the sync client";
  const typed = "A walk in the park and a swim";

  it.each([
    { saver: "the auto-save", answer: "Keep My Changes", chosen: typed },
    { saver: "the auto-save", answer: "Load Disk Version", chosen: outside },
    { saver: "the close by Escape", answer: "Load Disk Version", chosen: outside },
  ])(
    "from $saver asks with the file name, and the answer $answer decides the file",
    async ({ saver, answer, chosen }) => {
      await start(PARK);
      const focusEvents = await page(() => window.windowFocusEvents);
      await openNote("Park plan");
      await intoText();
      await web.page.keyboard.type(" and a swim");
      // Another size than the app's text: the browser's version is time and size, and a write can share the millisecond.
      await writeOutside(web.page, "2024-05-03 Park plan.md", outside);
      if (saver === "the close by Escape") {
        await web.page.keyboard.press("Escape");
        await editor().waitFor({ state: "detached" });
      }

      await dialog().waitFor({ timeout: 20_000 });
      expect(await dialog().locator("h3").textContent()).toBe("File Changed on Disk");
      expect(await dialog().locator(".filename").textContent()).toBe("2024-05-03 Park plan.md");
      expect(await readNote(web.page, "2024-05-03 Park plan.md")).toBe(outside);
      await dialog().getByRole("button", { name: answer }).click();
      await dialog().waitFor({ state: "detached" });

      await poll(() => readNote(web.page, "2024-05-03 Park plan.md")).toBe(chosen);
      if (saver === "the auto-save") {
        await dot().waitFor({ state: "detached", timeout: 20_000 });
        expect(await documentText()).toBe(chosen);
      }
      await poll(() => cardText("Park plan")).toBe(chosen);
      // The question came from the refused write itself: no focus ran a resync that could have asked it.
      expect(await page(() => window.windowFocusEvents)).toBe(focusEvents);
      expect(await readNote(web.page, "2024-05-03 Park plan.md")).toBe(chosen);
    },
  );
});

describe("typing during a slow rename", () => {
  const PARK: Note[] = [
    { name: "2024-05-01 Budget.md", text: "Numbers" },
    { name: "2024-05-03 Park plan.md", text: "A walk in the park" },
  ];

  it.each([
    {
      held: "the removal of the old file",
      operation: "remove" as const,
      name: "2024-05-03 Park plan.md",
      saver: "the auto-save",
    },
    {
      held: "the write of the new file",
      operation: "write" as const,
      name: "2024-05-03 Park walk.md",
      saver: "the close by Escape",
    },
  ])("lands what $saver writes in the renamed file while $held waits", async ({ operation, name, saver }) => {
    await start(PARK);
    await openNote("Park plan");
    await titleField().click();
    await web.page.keyboard.press("Control+a");
    await web.page.keyboard.type("Park walk");
    await hold(operation, name);
    // Leaving the title commits it.
    await intoText();
    await holdReached();
    await web.page.keyboard.type(", then lunch");
    if (saver === "the auto-save") {
      await poll(() => page(() => window.autoSaves)).toBe(1);
    } else {
      await web.page.keyboard.press("Escape");
      await editor().waitFor({ state: "detached" });
    }
    await release();

    const typed = "A walk in the park, then lunch";
    await poll(() => readNote(web.page, "2024-05-03 Park walk.md").catch(() => "")).toBe(typed);
    expect(await folderNames(web.page)).toEqual(["2024-05-01 Budget.md", "2024-05-03 Park walk.md"]);
    if (saver === "the auto-save") {
      await dot().waitFor({ state: "detached", timeout: 20_000 });
      expect([await titleField().inputValue(), await documentText()]).toEqual(["Park walk", typed]);
    }
    await poll(listRows).toEqual(["2024-05-03 Fri", "Park walk", "2024-05-01 Wed", "Budget"]);
    await poll(() => cardText("Park walk")).toBe(typed);
    expect(await readNote(web.page, "2024-05-03 Park walk.md")).toBe(typed);
  });
});

describe("a resync that meets a save", () => {
  it("has taken in the note it read first, so the editor opened while it reads the next shows and saves the new text unasked", async () => {
    await start([
      { name: "2024-05-01 Plan.md", text: "walrus plan" },
      { name: "2024-05-02 Trip.md", text: "walrus trip" },
    ]);
    // The cards have read both notes before the other writer changes them.
    await poll(() => cardText("Plan")).toBe("walrus plan");
    await poll(() => cardText("Trip")).toBe("walrus trip");
    await writeOutside(web.page, "2024-05-01 Plan.md", "zebra plan");
    await writeOutside(web.page, "2024-05-02 Trip.md", "zebra trip");
    // The resync reads the changed notes in the order the folder lists them, which the browser chooses.
    const [first = "", second = ""] = await page(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const names: string[] = [];
      for await (const name of folder.keys()) names.push(name);
      return names;
    });
    const titleOf = (name: string) => name.slice("2024-05-0x ".length, -".md".length);
    const [read, held] = [titleOf(first), titleOf(second)];
    await page(() => (window.fileReads = []));
    await hold("read", second);
    await focusWindow();
    await holdReached();
    expect(await page(() => window.fileReads)).toEqual([first, second]);

    const typed = `zebra ${read.toLowerCase()}, edited`;
    await openNote(read);
    expect(await documentText()).toBe(`zebra ${read.toLowerCase()}`);
    await intoText();
    await web.page.keyboard.type(", edited");
    await blurWindow();
    await poll(() => readNote(web.page, first)).toBe(typed);
    await dot().waitFor({ state: "detached", timeout: 20_000 });
    await release();

    // Its last step has taken in the other note: the resync is over, and it neither asked nor put the older text back.
    await poll(() => cardText(held)).toBe(`zebra ${held.toLowerCase()}`);
    expect(await dialog().count()).toBe(0);
    expect([await cardText(read), await documentText(), await readNote(web.page, first)]).toEqual([
      typed,
      typed,
      typed,
    ]);
  });
});

describe("a focus resync during a date move", () => {
  it("lists the note once under its new day, and the views go on following the notes", async () => {
    await start([
      { name: "2024-05-01 Plan.md", text: "walrus plan" },
      { name: "2024-05-02 Trip.md", text: "walrus trip" },
    ]);
    await openNote("Plan");
    // Both files are on disk while the old one waits to be removed.
    await hold("remove", "2024-05-01 Plan.md");
    await editor()
      .locator(".date-input-hidden")
      .evaluate((input: HTMLInputElement) => {
        input.value = "2024-05-03";
        input.dispatchEvent(new Event("change", { bubbles: true }));
      });
    await holdReached();
    const listings = await page(() => window.listings);
    await focusWindow();
    // The resync has listed the folder with both files in it, and ends in the same turn.
    await poll(() => page(() => window.listings)).toBe(listings + 1);
    await release();

    await poll(() => editor().locator(".date-label").textContent()).toBe("2024-05-03");
    const moved = ["2024-05-03 Fri", "Plan", "2024-05-02 Thu", "Trip"];
    await poll(listRows).toEqual(moved);
    await poll(feedRows).toEqual(moved);
    expect(await folderNames(web.page)).toEqual(["2024-05-02 Trip.md", "2024-05-03 Plan.md"]);
    await focusWindow();
    await poll(() => page(() => window.listings)).toBe(listings + 2);
    expect([await listRows(), await feedRows()]).toEqual([moved, moved]);

    await web.page.keyboard.press("Escape");
    await editor().waitFor({ state: "detached" });
    await web.page.keyboard.press("Control+n");
    await poll(() => titleField().inputValue()).toBe("Untitled");
    await poll(listRows).toEqual([expect.stringMatching(`^${await today()} `), "Untitled", ...moved]);
    await poll(feedRows).toEqual([expect.stringMatching(`^${await today()} `), "Untitled", ...moved]);
  });
});
