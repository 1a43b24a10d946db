import { access, mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

let home: TestHome;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
  await mkdir(join(home.path, "Notes"));
  await mkdir(join(home.path, "Other"));
  await writeFile(join(home.path, "Notes", "2024-05-01 Plan.md"), "The plan");
  await writeFile(join(home.path, "Notes", "2024-05-02 Trip.md"), "The trip");
  await writeFile(join(home.path, "Notes", "2024-05-03 Budget.md"), "The budget");
  await writeFile(join(home.path, "Other", "2024-06-01 Elsewhere.md"), "Elsewhere");
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

// What has the focus: its role or tag, and its accessible name as far as the page gives it.
const FOCUSED = `
  const active = document.activeElement;
  if (active === null || active === document.body) return "body";
  return (active.getAttribute("role") ?? active.localName) + ": " + (active.getAttribute("aria-label") ?? active.textContent.trim());`;

it("opens a folder, moves in the list, opens, edits, renames, closes, deletes and switches folders by real keys", async () => {
  app = await launchDriven(home);
  const { session } = app;
  const window = await app.window();
  const keys = (chord: string) => pressKeys(home, window, chord);
  const focused = () => session.run<string>(FOCUSED);
  const reaches = async (condition: string) => expect(await session.run(pageReaches(condition))).toBe(true);
  // Presses `chord` until the focus is on what `wanted` matches, as a user tabbing along would.
  async function keyTo(chord: string, wanted: RegExp): Promise<void> {
    for (let presses = 0; presses < 30 && !wanted.test(await focused()); presses++) await keys(chord);
    expect(await focused()).toMatch(wanted);
  }
  async function pickFolder(folder: string): Promise<void> {
    const dialog = await waitFor(
      "the folder dialog",
      async () =>
        (await xdotool(home, ["search", "--onlyvisible", "--name", "^Select Notes Folder$"])).trim() || undefined,
    );
    await pressKeys(home, dialog, "ctrl+l");
    await xdotool(home, ["type", "--delay", "20", `${folder}/`]);
    await xdotool(home, ["key", "Return"]);
  }
  const selected = `document.querySelector('[role="option"][aria-selected="true"] .snippet-title')?.textContent`;

  await session.navigate("velumark://localhost/app/");
  await reaches(`document.querySelector(".welcome-dialog")`);
  await keyTo("Tab", /^button: Select Folder/);
  await keys("Return");
  await pickFolder(join(home.path, "Notes"));
  await reaches(`document.querySelectorAll('[role="option"]').length === 3`);

  await keyTo("Tab", /^option: /);
  await keys("Home");
  await reaches(`${selected} === "Budget"`);
  await keys("Down");
  await reaches(`${selected} === "Trip"`);
  await keys("Return");
  await reaches(`document.activeElement?.getAttribute("aria-label") === "Text of Trip"`);
  await keys("End");
  await xdotool(home, ["type", "--delay", "20", " and more"]);

  await keys("F6");
  await reaches(`document.activeElement?.getAttribute("aria-label") === "Title"`);
  await keys("ctrl+a");
  await xdotool(home, ["type", "--delay", "20", "Journey"]);
  await keys("Return");
  await waitFor("the renamed note", () =>
    access(join(home.path, "Notes", "2024-05-02 Journey.md")).then(
      () => true,
      () => undefined,
    ),
  );
  await keys("Escape");
  await reaches(`!document.querySelector(".floating-editor") && document.activeElement !== document.body`);
  await waitFor("the closed note's text", async () =>
    (await readFile(join(home.path, "Notes", "2024-05-02 Journey.md"), "utf8")) === "The trip and more"
      ? true
      : undefined,
  );

  await keyTo("Tab", /^button: More options for Journey/);
  await keys("Return");
  await reaches(`document.activeElement?.getAttribute("role") === "menuitem"`);
  await keys("Return");
  await reaches(`document.activeElement?.textContent === "Cancel"`);
  await keys("Tab");
  await keys("Return");
  await waitFor("the deleted note", () =>
    access(join(home.path, "Notes", "2024-05-02 Journey.md")).then(
      () => undefined,
      () => true,
    ),
  );
  expect(await focused()).not.toBe("body");

  await keyTo("shift+Tab", /^button: 📁\s+Notes/);
  await keys("Return");
  await reaches(`document.activeElement?.textContent.includes("Open Different Folder")`);
  await keys("Return");
  await pickFolder(join(home.path, "Other"));
  await reaches(`document.querySelector(".folder-name")?.textContent === "Other"`);
});
