import { mkdir, readdir, readFile, rm, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { openFirstCardAtTheEnd, pageReaches } from "./page_scripts.ts";
import { SCREENSHOTS } from "./paths.ts";
import { run } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const MTIME = 1_714_550_400; // seconds

let home: TestHome;
let notes: string;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  const note = join(notes, "2024-05-01 Plan.md");
  await writeFile(note, "The plan");
  await utimes(note, MTIME, MTIME);
  // The folder opened in an earlier run, which start-up reopens.
  await rememberLastFolder(home, notes, MTIME * 1000);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

/** Starts the application, opens the note in the floating editor and puts the caret at the end of its text. */
async function openEditorAtTheEnd(): Promise<DrivenApp> {
  app = await launchDriven(home);
  await openFirstCardAtTheEnd(home, app);
  return app;
}

describe("the floating editor in the desktop window", () => {
  it("saves what is typed to the note's file, which holds it after quitting through the menu", async () => {
    const opened = await openEditorAtTheEnd();
    const { session } = opened;
    await xdotool(home, ["type", "--delay", "30", " for the week"]);
    expect(
      await session.run(
        pageReaches(`document.querySelector(".floating-editor .cm-line")?.textContent === "The plan for the week"`),
      ),
    ).toBe(true);
    expect(await session.run(`return document.querySelector(".floating-editor .dirty-indicator") !== null;`)).toBe(
      true,
    );

    // The auto-save writes through the host 3 s after the last key and the dot goes.
    expect(await session.run(pageReaches(`document.querySelector(".floating-editor .dirty-indicator") === null`))).toBe(
      true,
    );
    await mkdir(SCREENSHOTS, { recursive: true });
    await writeFile(join(SCREENSHOTS, "desktop-editor.png"), await session.screenshot());

    await opened.quitWithKeys();
    app = undefined;
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("The plan for the week");
  });

  it("saves text typed just before quitting, without waiting for the auto-save", async () => {
    const opened = await openEditorAtTheEnd();
    const { session } = opened;
    await xdotool(home, ["type", "--delay", "30", ", then rest"]);
    expect(
      await session.run(
        pageReaches(`document.querySelector(".floating-editor .cm-line")?.textContent?.endsWith(", then rest")`),
      ),
    ).toBe(true);
    expect(await session.run(`return document.querySelector(".floating-editor .dirty-indicator") !== null;`)).toBe(
      true,
    );

    await opened.quitWithKeys();
    app = undefined;
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("The plan for the week, then rest");
  });

  it("writes nothing while the question about a change on disk waits, keeps the keys from the editor, and loads the disk version asked for", async () => {
    const opened = await openEditorAtTheEnd();
    const { session } = opened;
    const typed = "The plan for the week, then rest and more";
    const outside = "Changed on the laptop";
    const shows = (text: string) =>
      `document.querySelector(".floating-editor .cm-line")?.textContent === ${JSON.stringify(text)}`;
    await xdotool(home, ["type", "--delay", "30", " and more"]);
    expect(await session.run(pageReaches(shows(typed)))).toBe(true);
    await writeFile(join(notes, "2024-05-01 Plan.md"), outside);
    await session.run(`window.dispatchEvent(new Event("focus"));`);
    expect(await session.run(pageReaches(`document.activeElement?.closest(".conflict-dialog")`))).toBe(true);

    // Real key presses go to the question, not to the text beneath, and Escape does not close the editor.
    await xdotool(home, ["type", "--delay", "30", "zz"]);
    await xdotool(home, ["key", "Escape"]);
    expect(await session.run(`return [${shows(typed)}, document.querySelector(".conflict-dialog") !== null];`)).toEqual(
      [true, true],
    );
    // Longer than the editor's own 3 s: its save waits for the answer.
    await new Promise((resolve) => setTimeout(resolve, 4000));
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe(outside);

    await session.click(".conflict-dialog .load-disk-btn");
    const loaded = `${shows(outside)} && !document.querySelector(".conflict-dialog, .floating-editor .dirty-indicator")`;
    expect(await session.run(pageReaches(loaded))).toBe(true);
    await opened.quitWithKeys();
    app = undefined;
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe(outside);
  });

  it("stays open on Ctrl+Q while the question about a change on disk waits, and writes the answer before it quits", async () => {
    await writeFile(join(notes, "2024-05-01 Plan.md"), "The plan");
    const opened = await openEditorAtTheEnd();
    const { session } = opened;
    const typed = "The plan kept";
    const outside = "Changed on the phone";
    await xdotool(home, ["type", "--delay", "30", " kept"]);
    expect(
      await session.run(
        pageReaches(`document.querySelector(".floating-editor .cm-line")?.textContent === ${JSON.stringify(typed)}`),
      ),
    ).toBe(true);
    await writeFile(join(notes, "2024-05-01 Plan.md"), outside);
    await session.run(`window.dispatchEvent(new Event("focus"));`);
    expect(await session.run(pageReaches(`document.activeElement?.closest(".conflict-dialog")`))).toBe(true);

    await xdotool(home, ["key", "ctrl+q"]);
    // Past the 5 s the shell waits for the page before it quits all the same: the window, the question and both texts stay.
    await new Promise((resolve) => setTimeout(resolve, 6500));
    expect(await session.run(`return document.querySelector(".conflict-dialog") !== null;`)).toBe(true);
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe(outside);

    await session.click(".conflict-dialog .keep-local-btn");
    await opened.quitWithKeys();
    app = undefined;
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe(typed);
  });
});

describe("the floating editor with the keys alone in the desktop window", () => {
  it("opens from Enter on a row with the keys in the text, goes round its parts with F6 and Shift+F6, and gives the keys back to the row", async () => {
    await writeFile(join(notes, "2024-05-01 Plan.md"), "The plan");
    app = await launchDriven(home);
    const { session } = app;
    await session.navigate("velumark://localhost/app/");
    expect(await session.run(pageReaches(`document.querySelector(".snippet-list .snippet-item")`))).toBe(true);
    await session.run(`document.querySelector(".snippet-list .snippet-item").focus();`);
    const window = await app.window();
    // What has the keys, as the test names it.
    const where = `
      const active = document.activeElement;
      return active?.closest(".cm-content") ? "text"
        : active?.matches(".snippet-item") ? "row"
        : active?.className.split(" ")[0] ?? "none";`;
    await pressKeys(home, window, "Return");
    expect(await session.run(pageReaches(`document.activeElement?.closest(".floating-editor .cm-content")`))).toBe(
      true,
    );
    const round = [];
    for (const key of ["F6", "F6", "F6", "F6", "shift+F6", "shift+F6"]) {
      await xdotool(home, ["key", key]);
      round.push(await session.run<string>(where));
    }
    const text = await session.run(`return document.querySelector(".floating-editor .cm-content").textContent;`);
    await xdotool(home, ["key", "Escape"]);
    expect(await session.run(pageReaches(`!document.querySelector(".floating-editor")`))).toBe(true);
    expect(await session.run(pageReaches(`document.activeElement?.matches(".snippet-item")`))).toBe(true);
    await app.quitWithKeys();
    app = undefined;

    expect({ round, text }).toEqual({
      round: ["title-input", "date-picker", "close-button", "text", "close-button", "date-picker"],
      text: "The plan",
    });
  });
});

// The card and the left panel as drawn: the window's inner size, the card's size and margins, the parts of either
// outside the window, and what takes the pointer along the card's left edge and under the unsaved-changes dot.
const DRAWN = `
  const card = document.querySelector(".floating-editor").getBoundingClientRect();
  const parts = [...document.querySelectorAll(
    ".floating-editor, .floating-editor .resize-handle, .title-input, .date-picker, .close-button, .divider")];
  const outside = parts.filter((part) => {
    const { left, top, right, bottom } = part.getBoundingClientRect();
    // Within the rounding of a zoomed page to whole screen pixels.
    return left < -1 || top < -1 || right > innerWidth + 1 || bottom > innerHeight + 1;
  });
  const hit = (x, y) => document.elementFromPoint(x, y)?.className.replace(/ svelte-\\w+/, "");
  const dot = document.querySelector(".dirty-indicator")?.getBoundingClientRect();
  return {
    inner: [innerWidth, innerHeight],
    card: [card.width, card.height, innerWidth - card.right, innerHeight - card.bottom],
    feed: Math.round(document.querySelector(".content-panel").getBoundingClientRect().width),
    outside: outside.map((part) => part.className.replace(/ svelte-\\w+/, "")),
    pointer: [hit(card.left + 3, card.top + card.height / 2), hit(card.left + 3, card.bottom - 8),
      dot && hit(dot.left + 4, dot.top + 4)],
  };`;

describe("the editor in a small or zoomed window", () => {
  it("draws the editor and the panels whole in the smallest window and zoomed to 175 %, then at their own sizes again", async () => {
    const config = join(home.env.XDG_DATA_HOME ?? "", "app.velumark", "config.json");
    const before = await readFile(config, "utf8");
    // A left panel dragged as wide as it goes in an earlier run.
    await writeFile(config, JSON.stringify({ ...JSON.parse(before), leftPanelWidth: 600 }));
    const opened = await openEditorAtTheEnd();
    const { session } = opened;
    const window = await opened.window();
    // Each look types first, so that the dot is there within the auto-save's 3 s.
    const shown = async (reached: string) => {
      await xdotool(home, ["type", "!"]);
      const still = `document.querySelector(".floating-editor").getAnimations().length === 0`;
      expect(
        await session.run(pageReaches(`${reached} && ${still} && document.querySelector(".dirty-indicator")`)),
      ).toBe(true);
      return session.run<{ inner: number[]; card: number[]; feed: number; outside: string[]; pointer: string[] }>(
        DRAWN,
      );
    };

    const seen = [await shown(`innerWidth >= 1100`)];
    await session.setWindowRect({ width: 600, height: 400 });
    seen.push(await shown(`innerWidth <= 620`));
    await session.setWindowRect({ width: 1200, height: 800 });
    await shown(`innerWidth >= 1100`);
    for (const level of [1.1, 1.25, 1.5, 1.75]) {
      await pressKeys(home, window, "ctrl+equal");
      await shown(`Math.abs(innerWidth * ${level} - 1200) < 20`);
    }
    seen.push(await shown(`true`));
    await pressKeys(home, window, "ctrl+0");
    seen.push(await shown(`innerWidth >= 1100`));
    await opened.quitWithKeys();
    app = undefined;
    await writeFile(config, before);

    const near = (values: number[], expected: number[]) =>
      values.map((value, at) => Math.abs(value - (expected[at] ?? 0)));
    expect(
      seen.map(({ inner: [width = 0, height = 0], card, outside, pointer }) => ({
        card: near(card, [Math.min(700, width - 32), Math.min(500, height - 32), 16, 16]).every((off) => off <= 1),
        outside,
        pointer,
      })),
    ).toEqual(
      seen.map(() => ({
        card: true,
        outside: [],
        pointer: ["resize-handle left", "resize-handle left", "dirty-indicator"],
      })),
    );
    // The feed keeps 300 px beside the panel, less the divider's 4, or half a window narrower than 600.
    expect(seen.map(({ feed, inner: [width = 0] }) => feed >= Math.min(296, width / 2 - 4))).toEqual(
      seen.map(() => true),
    );
    // The small and the zoomed windows are narrower than the editor's own 700.
    expect(seen.map(({ inner: [width = 0] }) => width < 700)).toEqual([false, true, true, false]);
  });
});

/**
 * How bright, 0 to 1, the pixels that `change` changed on the display are afterwards: drawn by X, so that a native
 * popover over the page counts too.
 */
async function brightnessOfChange(change: () => Promise<void>): Promise<number> {
  const file = (name: string) => join(home.path, name);
  const shot = (name: string) => run("import", ["-window", "root", file(name)], { env: home.env });
  const convert = async (...args: string[]) => Number(await run("convert", args));
  await shot("before.png");
  await change();
  await shot("after.png");
  const changed = ["(", file("before.png"), file("after.png"), "-compose", "difference", "-composite", ")"];
  const mask = [...changed, "-colorspace", "gray", "-threshold", "8%"];
  await run("convert", [...mask, file("mask.png")]);
  const share = await convert(file("mask.png"), "-format", "%[fx:mean]", "info:");
  const lit = await convert(
    ...[file("after.png"), "-colorspace", "gray", file("mask.png"), "-compose", "multiply", "-composite"],
    ...["-format", "%[fx:mean]", "info:"],
  );
  await Promise.all(["before.png", "after.png", "mask.png"].map((name) => rm(file(name))));
  return lit / share;
}

describe("the native date picker in the desktop window", () => {
  it("is drawn dark, and moves the note once, to the day it shows when it closes, however many months it went through", async () => {
    const opened = await openEditorAtTheEnd();
    const { session } = opened;
    const label = `document.querySelector(".floating-editor .date-label").textContent`;
    const brightness = await brightnessOfChange(async () => {
      await session.click(".floating-editor .date-picker");
      // The picker has the keys once it shows.
      await new Promise((resolve) => setTimeout(resolve, 500));
    });
    // A year back, a month at a time, as its arrows go.
    for (let month = 0; month < 12; month++) await xdotool(home, ["key", "--delay", "50", "ctrl+Left"]);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const whileOpen = [await readdir(notes), await session.run(`return ${label};`)];

    await xdotool(home, ["key", "Escape"]);
    expect(await session.run(pageReaches(`${label} === "2023-05-01"`))).toBe(true);
    const closed = await readdir(notes);
    await opened.quitWithKeys();
    app = undefined;

    // Measured here: about 0.16 in the dark theme, 0.63 in the light one.
    expect({ dark: brightness < 0.4, whileOpen, closed }).toEqual({
      dark: true,
      whileOpen: [["2024-05-01 Plan.md"], "2024-05-01"],
      closed: ["2023-05-01 Plan.md"],
    });
  });
});

// Holds the page's reading of the host's replies to file reads while `window.holdReads` is set, until the test lets
// them go. The bridge itself is frozen; its replies pass through Response.
const HOLD_READS = `
  window.heldReads = [];
  window.holdReads = true;
  const read = Response.prototype.arrayBuffer;
  Response.prototype.arrayBuffer = function () {
    const reply = read.call(this);
    if (!window.holdReads || !this.url.endsWith("/ipc/fs.read_text_file")) return reply;
    return new Promise((release) => window.heldReads.push(release)).then(() => reply);
  };`;
const RELEASE_READS = `
  window.holdReads = false;
  for (const release of window.heldReads.splice(0)) release();`;

describe("Ctrl+N while another note is still being read", () => {
  it("keeps the editor on the new note, with the title typed into it", async () => {
    app = await launchDriven(home);
    const { session } = app;
    await session.navigate("velumark://localhost/app/");
    expect(await session.run(pageReaches(`document.querySelector(".snippet-card .card-content p")`))).toBe(true);
    await session.run(HOLD_READS);
    await writeFile(join(notes, "2024-06-01 Slow.md"), "slow text");
    await session.run(`window.dispatchEvent(new Event("focus"));`);
    const row = `[...document.querySelectorAll(".snippet-list .snippet-item")].find((item) => item.textContent.includes("Slow"))`;
    expect(await session.run(pageReaches(row))).toBe(true);
    await session.run(`${row}.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));`);
    expect(await session.run(pageReaches(`window.heldReads.length > 0`))).toBe(true);

    await pressKeys(home, await app.window(), "ctrl+n");
    expect(await session.run(pageReaches(`document.activeElement?.matches(".floating-editor .title-input")`))).toBe(
      true,
    );
    await xdotool(home, ["type", "--delay", "30", "Groceries"]);
    await session.run(RELEASE_READS);
    const slowCard = `[...document.querySelectorAll(".snippet-card")].find((card) => card.textContent.includes("slow text"))`;
    expect(await session.run(pageReaches(slowCard))).toBe(true);
    // Time for the read that the opening of the slow note asked, queued behind the card's.
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(
      await session.run(`
        const title = document.querySelector(".floating-editor .title-input");
        return [title?.value, document.activeElement === title];`),
    ).toEqual(["Groceries", true]);

    await xdotool(home, ["key", "Return"]);
    const today = new Date().toLocaleDateString("sv");
    expect(
      await session.run(
        pageReaches(`document.querySelector(".snippet-item.editing")?.textContent.includes("Groceries")`),
      ),
    ).toBe(true);
    await app.quitWithKeys();
    app = undefined;
    expect(await readdir(notes)).toContain(`${today} Groceries.md`);
  });
});
