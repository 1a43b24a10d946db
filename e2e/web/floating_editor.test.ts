import { join } from "node:path";
import type { Locator } from "playwright-core";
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
import { SCREENSHOTS } from "./paths.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    /** The name of each file opened for writing, in order. */
    writes: string[];
    /** The card's animations: the sampled keyframes' opacity and transform, and the duration. */
    cardAnimations: { frames: { opacity: string; transform: string }[]; duration: number }[];
    /** Escape key presses that reached the window. */
    escapesAtWindow: number;
    /** Reads of the notes whose name holds this text wait until `releaseHeld`. */
    holdReadsOf: string | null;
    /** While set, removals of files wait until `releaseHeld`. */
    holdRemovals: boolean;
    /** The reads and removals waiting. */
    held: (() => void)[];
    releaseHeld(): void;
  }
}

// Records what the page writes and how the card moves; runs before any page script.
const RECORDING_SCRIPT = `
  window.writes = [];
  const createWritable = FileSystemFileHandle.prototype.createWritable;
  FileSystemFileHandle.prototype.createWritable = function (...args) {
    window.writes.push(this.name);
    return createWritable.apply(this, args);
  };
  window.cardAnimations = [];
  const animate = Element.prototype.animate;
  Element.prototype.animate = function (keyframes, options) {
    // Animations that run, not the zero-length one that holds the first frame until they start.
    if (this.classList.contains("floating-editor") && Array.isArray(keyframes) && options.duration > 0) {
      const frames = keyframes.map((frame) => ({ opacity: String(frame.opacity), transform: String(frame.transform) }));
      window.cardAnimations.push({ frames, duration: options.duration });
    }
    return animate.call(this, keyframes, options);
  };
  window.escapesAtWindow = 0;
  window.addEventListener("keydown", (event) => {
    if (event.key === "Escape") window.escapesAtWindow += 1;
  });
`;

// Holds the page's reading of a note's text (not the listing's look at its file) and its removal of files, so that a
// read or a rename stays in flight until the test lets it go.
const HOLDING_SCRIPT = `
  window.holdReadsOf = null;
  window.holdRemovals = false;
  window.held = [];
  window.releaseHeld = () => {
    for (const release of window.held.splice(0)) release();
  };
  const later = () => new Promise((release) => window.held.push(release));
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function (...args) {
    if (!(this instanceof File) || window.holdReadsOf === null || !this.name.includes(window.holdReadsOf)) {
      return arrayBuffer.apply(this, args);
    }
    return later().then(() => arrayBuffer.apply(this, args));
  };
  const removeEntry = FileSystemDirectoryHandle.prototype.removeEntry;
  FileSystemDirectoryHandle.prototype.removeEntry = function (...args) {
    if (!window.holdRemovals) return removeEntry.apply(this, args);
    return later().then(() => removeEntry.apply(this, args));
  };
`;

const NOTES: Note[] = [
  { name: "2024-05-01 Budget.md", text: "Numbers" },
  { name: "2024-05-03 Park plan.md", text: "A walk in the park" },
  {
    name: "2024-05-03 Meeting notes.md",
    text: "# Meeting notes\n\n- [x] agenda sent\n- [ ] review the **roadmap**\n\n> Keep it short.\n\nSee `budget.md` and [the plan](https://example.com).",
  },
];

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, RECORDING_SCRIPT, HOLDING_SCRIPT], screenshots: true });

// Redraws, reads and writes take their time on a busy machine; the auto-save's own wait is 3 s.
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const card = () => web.page.locator(".floating-editor");
const titleField = () => card().locator(".title-input");
const dot = () => card().locator(".dirty-indicator");
const documentText = () =>
  card()
    .locator(".cm-line")
    .evaluateAll((lines) => lines.map((line) => line.textContent ?? "").join("\n"));
const writes = () => web.page.evaluate(() => window.writes);
const clearWrites = () => web.page.evaluate(() => (window.writes = []));
const today = () => web.page.evaluate(() => new Date().toLocaleDateString("sv"));
const focusIn = (selector: string) =>
  web.page.evaluate((selector) => document.activeElement?.closest(selector) !== null, selector);
// What has the keys: its first class and its text (a row's title), or "body".
const focused = () =>
  web.page.evaluate(() => {
    const active = document.activeElement;
    if (active === null || active === document.body) return "body";
    const text = (active.querySelector(".snippet-title") ?? active).textContent ?? "";
    return `${active.className.split(" ")[0]}: ${text.trim().replace(/\s+/g, " ")}`;
  });
const box = (locator: Locator) => locator.evaluate((element) => element.getBoundingClientRect().toJSON() as DOMRect);
const listRows = () =>
  web.page
    .locator(".snippet-list .date-divider, .snippet-list .snippet-title")
    .evaluateAll((nodes) => nodes.map((node) => node.textContent ?? ""));

async function openNote(title: string): Promise<void> {
  await web.page.locator(".snippet-list .snippet-item", { hasText: title }).dblclick();
  await poll(() => titleField().inputValue()).toBe(title);
}

/** Puts the cursor at the end of the text. */
async function intoText(): Promise<void> {
  await card().locator(".cm-content").click();
  await web.page.keyboard.press("Control+End");
}

/** Answers the next alert and gives its message. */
function nextAlert(): Promise<string> {
  return new Promise((resolve) =>
    web.page.once("dialog", (dialog) => void dialog.dismiss().then(() => resolve(dialog.message()))),
  );
}

describe("the floating editor", () => {
  it("draws the card over the feed, sliding and fading in and out", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    await openNote("Meeting notes");
    await poll(() => web.page.evaluate(() => window.cardAnimations.length)).toBe(1);
    await intoText();
    await web.page.keyboard.type("\n\nNext: the ");

    const look = await card().evaluate((element) => {
      const of = (selector: string) => getComputedStyle(element.querySelector(selector) as Element);
      const size = (selector: string) => {
        const { width, height } = (element.querySelector(selector) as Element).getBoundingClientRect();
        return [width, height];
      };
      const cardLook = getComputedStyle(element);
      const bounds = element.getBoundingClientRect();
      const dateInput = element.querySelector(".date-input-hidden") as HTMLInputElement;
      return {
        card: [
          bounds.width,
          bounds.height,
          innerWidth - bounds.right,
          innerHeight - bounds.bottom,
          cardLook.position,
          cardLook.zIndex,
        ],
        cardStyle: [cardLook.backgroundColor, cardLook.borderRadius, cardLook.boxShadow, cardLook.borderTopColor],
        handles: [...element.querySelectorAll(".resize-handle")].map((handle) => [
          handle.className.replace(/ svelte-\w+/, ""),
          handle.getAttribute("role"),
          getComputedStyle(handle).cursor,
          ...size(`.${handle.className.split(" ").join(".")}`),
        ]),
        header: [of(".editor-header").backgroundColor, of(".editor-header").borderBottomColor],
        icon: [
          element.querySelector(".editor-icon")?.textContent,
          of(".editor-icon").color,
          of(".editor-icon").fontWeight,
        ],
        title: [
          (element.querySelector(".title-input") as HTMLInputElement).placeholder,
          of(".title-input").fontSize,
          of(".title-input").fontWeight,
          of(".title-input").backgroundColor,
        ],
        date: [
          element.querySelector(".date-icon")?.textContent,
          element.querySelector(".date-label")?.textContent,
          of(".date-picker").backgroundColor,
        ],
        dateInput: [
          dateInput.type,
          dateInput.value,
          of(".date-input-hidden").opacity,
          of(".date-input-hidden").pointerEvents,
          of(".date-input-hidden").colorScheme,
        ],
        close: [
          element.querySelector(".close-button")?.getAttribute("title"),
          element.querySelector(".close-button")?.textContent,
          ...size(".close-button"),
        ],
        dot: [
          element.querySelector(".dirty-indicator")?.getAttribute("title"),
          ...size(".dirty-indicator"),
          of(".dirty-indicator").backgroundColor,
          of(".dirty-indicator").animationDuration,
          of(".dirty-indicator").animationIterationCount,
        ],
      };
    });
    expect(look).toEqual({
      card: [700, 500, 16, 16, "fixed", "50"],
      cardStyle: ["rgb(30, 30, 30)", "12px", "rgba(0, 0, 0, 0.5) 0px 12px 48px 0px", "rgb(58, 58, 58)"],
      handles: [
        ["resize-handle corner", "separator", "nwse-resize", 16, 16],
        ["resize-handle top", "separator", "ns-resize", 700 - 2 - 16, 6],
        ["resize-handle left", "separator", "ew-resize", 6, 500 - 2 - 16],
      ],
      header: ["rgb(37, 37, 37)", "rgb(58, 58, 58)"],
      icon: ["{v}", "rgb(233, 69, 96)", "700"],
      title: ["Title", "18px", "600", "rgb(47, 47, 47)"],
      date: ["▦", "2024-05-03", "rgb(47, 47, 47)"],
      dateInput: ["date", "2024-05-03", "0", "none", "dark"],
      close: ["Close", "×", 32, 32],
      dot: ["Unsaved changes", 8, 8, "rgb(156, 39, 176)", "2s", "infinite"],
    });
    await web.page.mouse.move(0, 0);
    await web.page.screenshot({ path: join(SCREENSHOTS, "editor.png") });

    await card().locator(".close-button").click();
    await card().waitFor({ state: "detached" });
    const [opened, closed] = await web.page.evaluate(() => window.cardAnimations);
    const ends = (animation: typeof opened) => {
      const frames = animation?.frames ?? [];
      return {
        duration: animation?.duration,
        frames: [frames[0], frames[(frames.length - 1) / 2], frames[frames.length - 1]],
      };
    };
    // Decelerating: half the time covers 1 − (1 − ½)³ = 7/8 of the way.
    expect(ends(opened)).toEqual({
      duration: 200,
      frames: [
        { opacity: "0", transform: "translate(0px, 20px)" },
        { opacity: "0.875", transform: "translate(0px, 2.5px)" },
        { opacity: "1", transform: "translate(0px, 0px)" },
      ],
    });
    expect(ends(closed)).toEqual({
      duration: 200,
      frames: [
        { opacity: "1", transform: "translate(0px, 0px)" },
        { opacity: "0.125", transform: "translate(0px, 17.5px)" },
        { opacity: "0", transform: "translate(0px, 20px)" },
      ],
    });
    expect(await readNote(web.page, "2024-05-03 Meeting notes.md")).toMatch(/\n\nNext: the $/);
  });

  it("writes nothing while the user types, then once 3 s after the last key, and the dot goes", async () => {
    await openNote("Park plan");
    await intoText();
    await clearWrites();
    for (const letter of ", then lunch") {
      await web.page.keyboard.type(letter);
      await web.page.waitForTimeout(400);
    }
    expect(await writes()).toEqual([]);
    expect(await dot().count()).toBe(1);

    await dot().waitFor({ state: "detached", timeout: 20_000 });
    expect(await writes()).toEqual(["2024-05-03 Park plan.md"]);
    expect(await readNote(web.page, "2024-05-03 Park plan.md")).toBe("A walk in the park, then lunch");
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    expect(await writes()).toEqual(["2024-05-03 Park plan.md"]);
  });

  it("shows a text changed on disk after the window gains focus, with no dot; typing shows the dot again", async () => {
    await openNote("Park plan");
    await writeOutside(web.page, "2024-05-03 Park plan.md", "Rewritten on the phone");
    await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await poll(documentText).toBe("Rewritten on the phone");
    expect(await dot().count()).toBe(0);
    await intoText();
    await web.page.keyboard.type("!");
    await dot().waitFor();
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    expect(await readNote(web.page, "2024-05-03 Park plan.md")).toBe("Rewritten on the phone!");
  });

  it("closes and saves by Escape and Mod-Enter in the text and the title, and by the close button", async () => {
    let title = "Budget";
    const closings = [
      { how: "Escape in the text", key: "Escape", newTitle: null },
      { how: "Ctrl+Enter in the text", key: "Control+Enter", newTitle: null },
      { how: "Escape in the title", key: "Escape", newTitle: "Budget 2025" },
      { how: "Ctrl+Enter in the title", key: "Control+Enter", newTitle: "Budget 2026" },
      { how: "the close button", key: null, newTitle: null },
    ];
    const outcomes = [];
    for (const [at, { how, key, newTitle }] of closings.entries()) {
      await openNote(title);
      await intoText();
      await web.page.keyboard.type(` ${at}`);
      const escapes = await web.page.evaluate(() => window.escapesAtWindow);
      if (newTitle !== null) {
        await titleField().fill(newTitle);
        await titleField().press(key ?? "");
        title = newTitle;
      } else if (key !== null) {
        await web.page.keyboard.press(key);
      } else {
        await card().locator(".close-button").click();
      }
      await card().waitFor({ state: "detached" });
      outcomes.push({
        how,
        text: await readNote(web.page, `2024-05-01 ${title}.md`),
        escapeAtWindow: (await web.page.evaluate(() => window.escapesAtWindow)) > escapes,
      });
    }
    expect(outcomes).toEqual([
      { how: "Escape in the text", text: "Numbers 0", escapeAtWindow: true },
      { how: "Ctrl+Enter in the text", text: "Numbers 0 1", escapeAtWindow: false },
      { how: "Escape in the title", text: "Numbers 0 1 2", escapeAtWindow: false },
      { how: "Ctrl+Enter in the title", text: "Numbers 0 1 2 3", escapeAtWindow: false },
      { how: "the close button", text: "Numbers 0 1 2 3 4", escapeAtWindow: false },
    ]);
    expect((await folderNames(web.page)).filter((name) => name.startsWith("2024-05-01"))).toEqual([
      "2024-05-01 Budget 2026.md",
    ]);
  });

  it("builds a new editor at each opening, so an undo stays within its own note", async () => {
    await openNote("Meeting notes");
    await intoText();
    await web.page.keyboard.type("budget");
    await openNote("Budget 2026");
    await intoText();
    await web.page.keyboard.press("Control+z");
    expect(await documentText()).toBe("Numbers 0 1 2 3 4");
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    expect(await readNote(web.page, "2024-05-01 Budget 2026.md")).toBe("Numbers 0 1 2 3 4");
    expect(await readNote(web.page, "2024-05-03 Meeting notes.md")).toMatch(/\n\nNext: the budget$/);
  });

  it("gives the keys back to the row it was opened from right after closing, also from outside the card", async () => {
    await openNote("Park plan");
    await web.page.locator(".search-box input").click();
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    await poll(focused).toBe("snippet-item: Park plan");
  });

  it("moves the note to the day picked in the date input; its own day or a cleared date does nothing", async () => {
    await openNote("Park plan");
    const dateInput = card().locator(".date-input-hidden");
    const pick = (date: string) =>
      dateInput.evaluate((input: HTMLInputElement, date) => {
        input.value = date;
        input.dispatchEvent(new Event("change", { bubbles: true }));
      }, date);
    await clearWrites();
    await pick("2024-05-03");
    await pick("");
    expect([await dateInput.inputValue(), await writes()]).toEqual(["2024-05-03", []]);

    await pick("2024-05-01");
    await poll(() => card().locator(".date-label").textContent()).toBe("2024-05-01");
    expect(await dateInput.inputValue()).toBe("2024-05-01");
    expect(await folderNames(web.page)).toContain("2024-05-01 Park plan.md");
    expect(await listRows()).toEqual(["2024-05-03 Fri", "Meeting notes", "2024-05-01 Wed", "Park plan", "Budget 2026"]);
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
  });
});

describe("titles", () => {
  it("selects a new note's Untitled title, renames the file on Enter and moves the focus into the text", async () => {
    await web.page.keyboard.press("Control+n");
    await poll(() => focusIn(".title-input")).toBe(true);
    expect(
      await titleField().evaluate((input: HTMLInputElement) => [input.value, input.selectionStart, input.selectionEnd]),
    ).toEqual(["Untitled", 0, 8]);
    expect(await card().locator(".cm-placeholder").textContent()).toBe("Write your markdown here...");

    await web.page.keyboard.type("Plan");
    await web.page.keyboard.press("Enter");
    // The text takes the keys at once; the rename ends on its own.
    await poll(() => focusIn(".cm-content")).toBe(true);
    await poll(() => folderNames(web.page)).toContain(`${await today()} Plan.md`);
    expect(await folderNames(web.page)).not.toContain(`${await today()} Untitled.md`);
    await web.page.keyboard.type("first line");
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    expect(await readNote(web.page, `${await today()} Plan.md`)).toBe("first line");
  });

  it("refuses a title taken on the same day in an alert and shows the old title again", async () => {
    await web.page.keyboard.press("Control+n");
    await poll(() => focusIn(".title-input")).toBe(true);
    await web.page.keyboard.type("Plan");
    const alert = nextAlert();
    await web.page.keyboard.press("Enter");
    expect(await alert).toBe(`Snippet "Plan" already exists on ${await today()}`);
    await poll(() => titleField().inputValue()).toBe("Untitled");
    expect(await folderNames(web.page)).toEqual(
      expect.arrayContaining([`${await today()} Plan.md`, `${await today()} Untitled.md`]),
    );
    expect(await readNote(web.page, `${await today()} Plan.md`)).toBe("first line");
  });

  it("renames a change of letter case in place when the title field loses the focus", async () => {
    await titleField().fill("UNTITLED");
    await card().locator(".cm-content").click();
    await poll(() => folderNames(web.page)).toContain(`${await today()} UNTITLED.md`);
    expect(await folderNames(web.page)).not.toContain(`${await today()} Untitled.md`);
    expect(await web.page.locator(".snippet-list .snippet-item.editing").textContent()).toContain("UNTITLED");
  });
});

describe("a title typed just before Ctrl+N", () => {
  it("is committed first, and the new note opens after it", async () => {
    await titleField().fill("Groceries");
    await web.page.keyboard.press("Control+n");
    await poll(() => folderNames(web.page)).toContain(`${await today()} Groceries.md`);
    expect(await folderNames(web.page)).not.toContain(`${await today()} UNTITLED.md`);
    await poll(() => titleField().inputValue()).toMatch(/^Untitled/);
    expect(await listRows()).toContain("Groceries");
  });
});

describe("resizing", () => {
  it("drags the corner far to the top left for 800 × 600, kept for the next opening, and the top edge for the height alone", async () => {
    const corner = await box(card().locator(".resize-handle.corner"));
    await web.page.mouse.move(corner.x + 8, corner.y + 8);
    await web.page.mouse.down();
    await web.page.mouse.move(5, 5, { steps: 5 });
    await web.page.mouse.up();
    expect(await box(card())).toMatchObject({ width: 800, height: 600 });
    await poll(() =>
      web.page.evaluate(() => JSON.parse(localStorage.getItem("velumark-config") ?? "{}").editorSize),
    ).toEqual({ width: 800, height: 600 });

    const top = await box(card().locator(".resize-handle.top"));
    await web.page.mouse.move(top.x + 100, top.y + 3);
    await web.page.mouse.down();
    await web.page.mouse.move(top.x + 300, 500, { steps: 5 });
    await web.page.mouse.up();
    expect(await box(card())).toMatchObject({ width: 800, height: 300 });
    await poll(() =>
      web.page.evaluate(() => JSON.parse(localStorage.getItem("velumark-config") ?? "{}").editorSize),
    ).toEqual({ width: 800, height: 300 });

    // The mirrored sizes only fill the moment before the configuration is read.
    await web.page.evaluate(() => {
      localStorage.setItem("velumark-editorWidth", "500");
      localStorage.setItem("velumark-editorHeight", "400");
    });
    await web.page.reload();
    await web.page.locator(".app-container").waitFor();
    await openNote("Park plan");
    await poll(() => box(card()).then(({ width, height }) => [width, height])).toEqual([800, 300]);
  });
});

describe("the resize handles over the text", () => {
  it.each<{ where: string; at: (card: DOMRect, dot: DOMRect) => [number, number]; resizes: "width" | "both" }>([
    { where: "the left edge beside the text", at: (card) => [card.x + 3, card.y + 150], resizes: "width" },
    { where: "the left edge near the bottom", at: (card) => [card.x + 3, card.bottom - 10], resizes: "width" },
    { where: "the corner under the unsaved-changes dot", at: (_, dot) => [dot.x + 4, dot.y + 4], resizes: "both" },
  ])("$where takes the pointer and resizes the $resizes", async ({ at, resizes }) => {
    await openNote("Park plan");
    await intoText();
    await web.page.keyboard.type("!");
    await dot().waitFor();
    const before = await box(card());
    // Whole pixels, as the pointer's events report them.
    const [x, y] = at(before, await box(dot())).map(Math.round) as [number, number];
    await web.page.mouse.move(x, y);
    await web.page.mouse.down();
    await web.page.mouse.move(x + 40, y + 30, { steps: 5 });
    await web.page.mouse.up();
    const [width, height] = await web.page.evaluate(() => [window.innerWidth, window.innerHeight]);
    expect(await box(card()).then((after) => [after.width, after.height])).toEqual([
      (width ?? 0) - (x + 40),
      resizes === "both" ? (height ?? 0) - (y + 30) : before.height,
    ]);
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
  });
});

describe("a window smaller than the editor", () => {
  const storedSize = () =>
    web.page.evaluate(() => JSON.parse(localStorage.getItem("velumark-config") ?? "{}").editorSize);
  /** The card's margins to the window's right and bottom, its size, and which of its parts reach outside the window. */
  const drawn = () =>
    card().evaluate((element) => {
      const bounds = element.getBoundingClientRect();
      const parts = [element, ...element.querySelectorAll(".resize-handle, .title-input, .date-picker, .close-button")];
      const outside = parts.filter((part) => {
        const { left, top, right, bottom } = part.getBoundingClientRect();
        return left < 0 || top < 0 || right > innerWidth || bottom > innerHeight;
      });
      // Whole pixels: the layout may place the editor at a fraction.
      return {
        margins: [Math.round(innerWidth - bounds.right), Math.round(innerHeight - bounds.bottom)],
        size: [Math.round(bounds.width), Math.round(bounds.height)],
        outside: outside.map((part) => part.className.replace(/ svelte-\w+/, "")),
      };
    });

  it("keeps the editor of 700 × 500 whole inside each window, and takes its size back in a larger one", async () => {
    await web.page.setViewportSize({ width: 1200, height: 800 });
    await openNote("Park plan");
    // Measured once it has slid into its place.
    await card().evaluate((element) => Promise.all(element.getAnimations().map((animation) => animation.finished)));
    const corner = await box(card().locator(".resize-handle.corner"));
    await web.page.mouse.move(corner.x + 8, corner.y + 8);
    await web.page.mouse.down();
    await web.page.mouse.move(500, 300, { steps: 5 });
    await web.page.mouse.up();
    await poll(storedSize).toEqual({ width: 700, height: 500 });

    const windows = [
      { name: "the smallest window", width: 600, height: 400 },
      { name: "a narrow window", width: 420, height: 800 },
      { name: "1200 × 800 zoomed to 175 %", width: 686, height: 457 },
      { name: "600 × 400 zoomed to 300 %", width: 200, height: 133 },
      { name: "a window as large as the editor", width: 1200, height: 800 },
    ];
    for (const { name, width, height } of windows) {
      await web.page.setViewportSize({ width, height });
      // The editor follows the window once the page has seen it change.
      await poll(async () => ({ name, ...(await drawn()) })).toEqual({
        name,
        margins: [16, 16],
        size: [Math.min(700, width - 32), Math.min(500, height - 32)],
        outside: [],
      });
    }
    expect(await storedSize()).toEqual({ width: 700, height: 500 });
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
  });

  it("leaves the feed and the divider room beside a left panel of 600 in a window of 600", async () => {
    await web.page.setViewportSize({ width: 1200, height: 800 });
    const divider = web.page.locator(".divider");
    const start = await box(divider);
    await web.page.mouse.move(start.x + 2, start.y + 300);
    await web.page.mouse.down();
    await web.page.mouse.move(700, start.y + 300, { steps: 5 });
    await web.page.mouse.up();
    const panelWidth = async () => (await box(web.page.locator(".left-panel"))).width;
    await poll(panelWidth).toBe(600);

    await web.page.setViewportSize({ width: 600, height: 400 });
    const room = async () => [
      (await box(divider)).right <= 600,
      (await box(web.page.locator(".content-panel"))).width >= 296,
    ];
    await poll(room).toEqual([true, true]);
    const shown = await box(divider);
    await web.page.locator(".snippet-card", { hasText: "Park plan" }).locator(".card-title").click();
    await poll(() => web.page.locator(".snippet-list .snippet-item.selected").textContent()).toContain("Park plan");

    await web.page.mouse.move(shown.x + 2, shown.y + 200);
    await web.page.mouse.down();
    await web.page.mouse.move(260, shown.y + 200, { steps: 5 });
    await web.page.mouse.up();
    await poll(panelWidth).toBe(260);
    await web.page.setViewportSize({ width: 1200, height: 800 });
  });
});

describe("the conflict question", () => {
  const outside = "Rewritten on the phone";
  const typed = "A walk in the park and a swim";
  const dialog = () => web.page.locator(".conflict-dialog");

  it.each([
    { answer: "Load Disk Version", chosen: outside },
    { answer: "Keep My Changes", chosen: typed },
  ])(
    "holds every write while it waits, takes no key or click, and $answer decides what the file holds",
    async ({ answer, chosen }) => {
      await firstStart(web.page, web.server.origin, NOTES);
      await openMainLayout(web.page, web.server.origin);
      await openNote("Park plan");
      await intoText();
      await web.page.keyboard.type(" and a swim");
      await writeOutside(web.page, "2024-05-03 Park plan.md", outside);
      await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
      await dialog().waitFor();
      expect(await dialog().locator(".filename").textContent()).toBe("2024-05-03 Park plan.md");
      expect(await focusIn(".conflict-dialog")).toBe(true);

      // Modal: what the user types or clicks does not reach the editor beneath.
      await web.page.keyboard.type("zz");
      await web.page.keyboard.press("Escape");
      await web.page.keyboard.press("Control+Enter");
      const text = await box(card().locator(".cm-content"));
      await web.page.mouse.click(text.x + 20, text.y + 10);
      await web.page.keyboard.type("yy");
      expect(await focusIn(".conflict-dialog")).toBe(true);
      expect([await documentText(), await dot().count()]).toEqual([typed, 1]);

      // Longer than the editor's own 3 s: its save waits for the answer.
      await web.page.waitForTimeout(4000);
      expect(await readNote(web.page, "2024-05-03 Park plan.md")).toBe(outside);

      await dialog().getByRole("button", { name: answer }).click();
      await dialog().waitFor({ state: "detached" });
      await poll(() => readNote(web.page, "2024-05-03 Park plan.md")).toBe(chosen);
      await dot().waitFor({ state: "detached", timeout: 20_000 });
      expect(await documentText()).toBe(chosen);
      expect(await focusIn(".cm-content")).toBe(true);

      // The next focus finds nothing new: the chosen version stays.
      await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
      await web.page.keyboard.press("Escape");
      await card().waitFor({ state: "detached" });
      expect(await readNote(web.page, "2024-05-03 Park plan.md")).toBe(chosen);
      expect(await dialog().count()).toBe(0);
    },
  );
});

describe("a slow read or rename meeting the user's next keys", () => {
  const held = () => web.page.evaluate(() => window.held.length);
  const release = () =>
    web.page.evaluate(() => {
      window.holdReadsOf = null;
      window.holdRemovals = false;
      window.releaseHeld();
    });

  it("keeps the editor on a note made by Ctrl+N while another note was still read, with the title typed into it", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    await web.page.evaluate(() => (window.holdReadsOf = "Slow"));
    await writeOutside(web.page, "2024-05-04 Slow.md", "slow text");
    await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await web.page.locator(".snippet-list .snippet-item", { hasText: "Slow" }).dblclick();
    await poll(held).toBeGreaterThan(0);

    await web.page.keyboard.press("Control+n");
    await poll(() => focusIn(".title-input")).toBe(true);
    await web.page.keyboard.type("Groceries");
    await release();
    const slowCard = web.page.locator(".snippet-card", { hasText: "Slow" }).locator(".card-content");
    await poll(() => slowCard.textContent()).toContain("slow text");
    // Time for the read that the opening of the slow note asked, queued behind the card's.
    await web.page.waitForTimeout(500);
    expect([await titleField().inputValue(), await focusIn(".title-input")]).toEqual(["Groceries", true]);

    await web.page.keyboard.press("Enter");
    await poll(() => folderNames(web.page)).toContain(`${await today()} Groceries.md`);
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
  });

  it("puts the keys typed right after Enter in the title into the text, which the renamed file gets", async () => {
    await openNote("Park plan");
    await titleField().fill("Weekly park plan");
    await web.page.evaluate(() => (window.holdRemovals = true));
    await titleField().press("Enter");
    await web.page.keyboard.press("Control+End");
    await web.page.keyboard.type(" with friends");
    await poll(held).toBe(1);
    expect([await titleField().inputValue(), await documentText()]).toEqual([
      "Weekly park plan",
      "A walk in the park with friends",
    ]);

    await release();
    await poll(() => folderNames(web.page)).toContain("2024-05-03 Weekly park plan.md");
    expect([await titleField().inputValue(), await documentText()]).toEqual([
      "Weekly park plan",
      "A walk in the park with friends",
    ]);
    await web.page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    expect(await folderNames(web.page)).not.toContain("2024-05-03 Park plan.md");
    expect(await readNote(web.page, "2024-05-03 Weekly park plan.md")).toBe("A walk in the park with friends");
  });
});

describe("the editor with the keys alone and a screen reader", () => {
  const row = (title: string) => web.page.locator(".snippet-list .snippet-item", { hasText: title });
  const ring = (selector: string) =>
    web.page.locator(selector).evaluate((element) => getComputedStyle(element).outlineStyle !== "none");
  const press = async (...keys: string[]) => {
    for (const key of keys) await web.page.keyboard.press(key);
  };

  it("opens from Enter on a row with the keys in the text, and gives them back to that row at the close", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    await row("Budget").focus();
    await press("Enter");
    await poll(() => focusIn(".cm-content")).toBe(true);
    // The Enter that opened it is not typed into the text.
    expect(await documentText()).toBe("Numbers");
    await press("Escape");
    await card().waitFor({ state: "detached" });
    await poll(focused).toBe("snippet-item: Budget");

    // Opened from its card, the keys go back to the card's Edit button.
    await web.page.locator(".snippet-card", { hasText: "Numbers" }).getByTitle("Edit").click();
    await poll(() => focusIn(".cm-content")).toBe(true);
    await press("Escape");
    await card().waitFor({ state: "detached" });
    await poll(() =>
      web.page.evaluate(() => document.activeElement?.matches('.snippet-card [title="Edit"]') ?? false),
    ).toBe(true);
  });

  it("goes round the text, the title, the date and the close button with F6, and back with Shift+F6", async () => {
    await row("Meeting notes").focus();
    await press("Enter");
    await poll(() => focusIn(".cm-content")).toBe(true);
    const round: string[] = [];
    for (const key of ["F6", "F6", "F6", "F6", "Shift+F6", "Shift+F6", "Shift+F6", "Shift+F6"]) {
      await press(key);
      round.push((await focusIn(".cm-content")) ? "text" : await focused());
    }
    expect(round).toEqual([
      "title-input: ",
      "date-picker: ▦ 2024-05-03",
      "close-button: ×",
      "text",
      "close-button: ×",
      "date-picker: ▦ 2024-05-03",
      "title-input: ",
      "text",
    ]);
    // Tab still indents in the text, and the round changed nothing.
    await press("Control+Home", "Tab");
    expect(await documentText()).toMatch(/^ {2}# Meeting notes\n/);
    await press("Control+z", "Escape");
    await card().waitFor({ state: "detached" });
  });

  it("names the editor, its controls, its text after the note and the unsaved changes for a screen reader", async () => {
    await row("Meeting notes").focus();
    await press("Enter");
    await poll(() => focusIn(".cm-content")).toBe(true);
    const named = (role: "dialog" | "button" | "textbox", name: string) =>
      web.page.getByRole(role, { name, exact: true }).count();
    const names = () =>
      Promise.all([
        named("dialog", "Edit Meeting notes"),
        named("textbox", "Title"),
        named("button", "Change date, 2024-05-03"),
        named("button", "Close"),
        named("textbox", "Text of Meeting notes"),
      ]);
    expect(await names()).toEqual([1, 1, 1, 1, 1]);
    const status = card().getByRole("status");
    expect(await status.textContent()).toBe("");
    await press("Control+End");
    await web.page.keyboard.type(" More.");
    await poll(() => status.textContent()).toBe("Unsaved changes");

    // The text's name follows a new title.
    await press("F6");
    await titleField().fill("Meeting minutes");
    await press("Enter");
    await poll(() => named("textbox", "Text of Meeting minutes")).toBe(1);
    expect(await named("dialog", "Edit Meeting minutes")).toBe(1);
    await press("Escape");
    await card().waitFor({ state: "detached" });
  });

  it("rings the title, the date and the close button, and the text's frame when the keys brought the focus there", async () => {
    await row("Budget").focus();
    await press("Enter");
    await poll(() => focusIn(".cm-content")).toBe(true);
    const seen: Record<string, boolean> = { "text by the keys": await ring(".editor-body") };
    await press("F6");
    seen["title"] = await ring(".title-input");
    await press("F6");
    seen["date"] = await ring(".date-picker");
    await press("F6");
    seen["close"] = await ring(".close-button");
    await press("F6");
    seen["text by F6"] = await ring(".editor-body");
    await card().locator(".title-input").click();
    await card().locator(".cm-content").click();
    seen["text by the pointer"] = await ring(".editor-body");
    expect(seen).toEqual({
      "text by the keys": true,
      title: true,
      date: true,
      close: true,
      "text by F6": true,
      "text by the pointer": false,
    });
    await press("Escape");
    await card().waitFor({ state: "detached" });
  });
});
