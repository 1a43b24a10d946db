import { mkdir, readdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, useMenu, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

let home: TestHome;
let app: DrivenApp | undefined;
let window: string;

beforeAll(async () => {
  home = await makeHome();
  await mkdir(join(home.path, "Notes"));
  await mkdir(join(home.path, "Other"));
  await writeFile(join(home.path, "Notes", "2024-05-01 Plan.md"), "The plan");
  await writeFile(join(home.path, "Other", "2024-06-01 Elsewhere.md"), "Elsewhere");
  app = await launchDriven(home);
  window = await app.window();
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

async function reaches(condition: string): Promise<void> {
  expect(await app?.session.run(pageReaches(condition))).toBe(true);
}

const shownWindow = (name: string) =>
  waitFor(
    `the window "${name}"`,
    async () => (await xdotool(home, ["search", "--onlyvisible", "--name", `^${name}$`])).trim() || undefined,
  );

const shortcutsClosed = () =>
  waitFor("the shortcuts window to close", async () =>
    (await xdotool(home, ["search", "--onlyvisible", "--name", "^Keyboard Shortcuts$"]).catch(() => "")).trim()
      ? undefined
      : true,
  );

async function pickInFolderDialog(folder: string): Promise<void> {
  const dialog = await shownWindow("Select Notes Folder");
  await pressKeys(home, dialog, "ctrl+l");
  await xdotool(home, ["type", "--delay", "20", `${folder}/`]);
  await xdotool(home, ["key", "Return"]);
}

const untitledNotes = async (folder: string) =>
  (await readdir(join(home.path, folder))).filter((name) => name.includes("Untitled"));

const editorText = `document.querySelector(".floating-editor .cm-content")?.textContent`;

// File: New Note, Open Folder…, then Close Window; the menu opens on its first item that can be chosen.
describe("the desktop menus", () => {
  // Help: Keyboard Shortcuts, then About Velumark; keys move over the items that can be chosen, round the menu.
  it("offers nothing of the page's on the landing page: Help's only item there is Keyboard Shortcuts", async () => {
    await useMenu(home, window, "alt+h", ["Down", "Return"]);
    await pressKeys(home, await shownWindow("Keyboard Shortcuts"), "Escape");
    await shortcutsClosed();
    expect(await app?.session.url()).toBe("velumark://localhost/index.html");
    await app?.session.navigate("velumark://localhost/app/");
    await reaches(`document.querySelector(".welcome-dialog")`);
  });

  it("offers no New Note on the welcome screen: File's first item there is Open Folder…, which picks a folder", async () => {
    await useMenu(home, window, "alt+f", ["Return"]);
    await pickInFolderDialog(join(home.path, "Notes"));
    await reaches(`document.querySelector(".snippet-card .card-title")?.textContent === "Plan"`);
    expect(await untitledNotes("Notes")).toEqual([]);
  });

  it("makes a note with File › New Note, as Ctrl+N does, once each, and leaves Ctrl+Z to the editor's own undo", async () => {
    await useMenu(home, window, "alt+f", ["Return"]);
    await reaches(`document.querySelector(".floating-editor .cm-content") !== null`);
    expect(await untitledNotes("Notes")).toHaveLength(1);

    // Enter in the title field moves into the text; two typings apart are two steps of the editor's history.
    await pressKeys(home, window, "Return");
    await xdotool(home, ["type", "--delay", "30", "first"]);
    await reaches(`${editorText} === "first"`);
    await app?.session.run(`await new Promise((done) => setTimeout(done, 1000));`);
    await xdotool(home, ["type", "--delay", "30", " second"]);
    await reaches(`${editorText} === "first second"`);
    await pressKeys(home, window, "ctrl+z");
    await reaches(`${editorText} === "first"`);
    await app?.session.run(`await new Promise((done) => setTimeout(done, 500));`);
    expect(await app?.session.run(`return ${editorText};`)).toBe("first");

    await pressKeys(home, window, "Escape");
    await reaches(`document.querySelector(".floating-editor") === null`);
    await pressKeys(home, window, "ctrl+n");
    await reaches(`document.querySelector(".floating-editor .cm-content") !== null`);
    await app?.session.run(`await new Promise((done) => setTimeout(done, 500));`);
    expect(await untitledNotes("Notes")).toHaveLength(2);
    await pressKeys(home, window, "Escape");
    await reaches(`document.querySelector(".floating-editor") === null`);
  });

  it("opens the folder picker with File › Open Folder…, as the folder menu's Open Different Folder... does", async () => {
    await useMenu(home, window, "alt+f", ["Down", "Return"]);
    await pickInFolderDialog(join(home.path, "Other"));
    await reaches(`document.querySelector(".snippet-card .card-title")?.textContent === "Elsewhere"`);
    await reaches(`document.querySelector(".folder-name")?.textContent === "Other"`);
  });

  it("opens the keyboard shortcuts window from Help and by Ctrl+?, and the about popup from Help › About", async () => {
    await useMenu(home, window, "alt+h", ["Return"]);
    const shortcuts = await shownWindow("Keyboard Shortcuts");
    await pressKeys(home, shortcuts, "Escape");
    await shortcutsClosed();
    await pressKeys(home, window, "ctrl+question");
    await pressKeys(home, await shownWindow("Keyboard Shortcuts"), "Escape");

    await useMenu(home, window, "alt+h", ["Down", "Return"]);
    await reaches(`document.querySelector(".about-overlay .about-title")?.textContent === "Velumark"`);
    await pressKeys(home, window, "Escape");
    await reaches(`document.querySelector(".about-overlay") === null`);
  });
});
