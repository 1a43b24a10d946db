import { mkdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { openFirstCardAtTheEnd, pageReaches } from "./page_scripts.ts";
import { SCREENSHOTS } from "./paths.ts";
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
