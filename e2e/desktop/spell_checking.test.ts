import { mkdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, rememberLastFolder, useMenu, type DrivenApp } from "./desktop_app.ts";
import { openFirstCardAtTheEnd } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import { marked, spellingMarkPixels, typeInEditor } from "./spelling_marks.ts";
import type { TestHome } from "./test_home.ts";

const MTIME = 1_714_550_400; // seconds
const PLAN = "2024-05-01 Plan.md";

let home: TestHome;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
  const notes = join(home.path, "Notes");
  await mkdir(notes);
  await writeFile(join(notes, PLAN), "The plan");
  await utimes(join(notes, PLAN), MTIME, MTIME);
  await rememberLastFolder(home, notes, MTIME * 1000);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

const configFile = () => join(home.env.XDG_DATA_HOME ?? "", "app.velumark", "config.json");

// Edit: Undo, Redo, Cut, Copy, Paste, Select All, then Check Spelling and Spelling Language last.
const CHECK_SPELLING = ["End", "Up", "Return"];

describe("spell checking in the floating editor", () => {
  it("marks a misspelt word as it is typed but not code, and the Edit menu turns it off and on, also for the next start", async () => {
    app = await launchDriven(home);
    await openFirstCardAtTheEnd(home, app);
    const { session } = app;
    await typeInEditor(home, session, " teh ");
    await marked(session, "teh ");
    // A fence left open makes the rest of the note code, which the checker leaves alone.
    await typeInEditor(home, session, "", "", "```", "let tehh = wrng; ");
    expect(await spellingMarkPixels(session, "let tehh = wrng")).toBe(0);
    expect(await spellingMarkPixels(session, "teh ")).toBeGreaterThan(0);

    await useMenu(home, await app.window(), "alt+e", CHECK_SPELLING);
    await waitFor("the mark to go", async () => ((await spellingMarkPixels(session, "teh ")) === 0 ? true : undefined));
    await app.quitWithKeys();
    app = undefined;
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toMatchObject({ spellChecking: false });

    await writeFile(join(home.path, "Notes", PLAN), "The plan");
    app = await launchDriven(home);
    await openFirstCardAtTheEnd(home, app);
    await typeInEditor(home, app.session, " wrng ");
    expect(await spellingMarkPixels(app.session, "wrng")).toBe(0);
    await useMenu(home, await app.window(), "alt+e", CHECK_SPELLING);
    await typeInEditor(home, app.session, "speling ");
    await marked(app.session, "speling");
    await app.quitWithKeys();
    app = undefined;
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toMatchObject({ spellChecking: true });
  });
});
