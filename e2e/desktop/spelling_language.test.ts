import { spawn } from "node:child_process";
import { mkdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeysUntil, rememberLastFolder, useMenu, type DrivenApp } from "./desktop_app.ts";
import { windowText } from "./message_dialogs.ts";
import { openFirstCardAtTheEnd } from "./page_scripts.ts";
import { APP_BINARY } from "./paths.ts";
import { exitOf, stop } from "./processes.ts";
import { marked, spellingMarkPixels, typeInEditor } from "./spelling_marks.ts";
import type { TestHome } from "./test_home.ts";
import { mainWindow } from "./x_windows.ts";

const MTIME = 1_714_550_400; // seconds
const PLAN = "2024-05-01 Plan.md";
const GERMAN = "German (Germany)";

let home: TestHome;
let app: DrivenApp | undefined;

const notes = () => join(home.path, "Notes");
const configFile = () => join(home.env.XDG_DATA_HOME ?? "", "app.velumark", "config.json");
const config = async () => JSON.parse(await readFile(configFile(), "utf8")) as Record<string, unknown>;

beforeAll(async () => {
  home = await makeHome();
  // A locale without a language of its own: American English serves until the user chooses.
  Object.assign(home.env, { LC_ALL: "C.UTF-8", LC_MESSAGES: "", LANG: "C.UTF-8" });
  await mkdir(notes());
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

/** Starts over a note holding "The plan" and `settings` in the config file, with the caret at the note's end. */
async function startOnThePlan(settings: Record<string, unknown> = {}): Promise<DrivenApp> {
  await writeFile(join(notes(), PLAN), "The plan");
  await utimes(join(notes(), PLAN), MTIME, MTIME);
  const kept = await config().catch(() => ({}));
  await rememberLastFolder(home, notes(), MTIME * 1000);
  await writeFile(configFile(), JSON.stringify({ ...kept, ...(await config()), ...settings }));
  const started = await launchDriven(home);
  await openFirstCardAtTheEnd(home, started);
  return started;
}

/** Picks `name` in Edit › Spelling Language with the keys, finding its place from the items the test build lists. */
async function chooseLanguage(started: DrivenApp, name: string): Promise<void> {
  const window = await started.window();
  const items = (await windowText(home, window, "_VELUMARK_SPELLING_MENU"))?.split("\n") ?? [];
  expect(items).toContain(name);
  // Spelling Language is the Edit menu's last item; Right opens it on its first.
  await useMenu(home, window, "alt+e", ["End", "Right", ...Array<string>(items.indexOf(name)).fill("Down"), "Return"]);
}

/**
 * Types a word of neither language after `word`, and gives whether `word` is marked once the other is. Each word
 * appears once in a note: the marks are looked for under the first.
 */
async function markedBesideNonsense(session: DrivenApp["session"], word: string): Promise<boolean> {
  const nonsense = `qzx${word.toLowerCase()}`;
  await typeInEditor(home, session, ` ${word} ${nonsense} `);
  await marked(session, nonsense);
  return (await spellingMarkPixels(session, word)) > 0;
}

describe("the spelling language", () => {
  it("takes a second dictionary chosen in the Edit menu beside the first, also for the next start", async () => {
    app = await startOnThePlan();
    expect(await markedBesideNonsense(app.session, "Zeitung")).toBe(true);
    await chooseLanguage(app, GERMAN);
    expect(await markedBesideNonsense(app.session, "Wohnung")).toBe(false);
    expect(await markedBesideNonsense(app.session, "house")).toBe(false);
    await app.quitWithKeys();
    app = undefined;
    expect(await config()).toMatchObject({ spellingLanguages: ["en_US", "de_DE"] });

    app = await startOnThePlan();
    expect(await markedBesideNonsense(app.session, "Wohnung")).toBe(false);
    await app.quitWithKeys();
    app = undefined;
  });

  it("keeps German alone once English is unchecked, and the last checked one stays", async () => {
    app = await startOnThePlan({ spellingLanguages: ["en_US", "de_DE"] });
    await chooseLanguage(app, "English (US)");
    expect(await markedBesideNonsense(app.session, "house")).toBe(true);
    await chooseLanguage(app, GERMAN);
    expect(await markedBesideNonsense(app.session, "Wohnung")).toBe(false);
    await app.quitWithKeys();
    app = undefined;
    expect(await config()).toMatchObject({ spellingLanguages: ["de_DE"] });
  });

  it("says so on stderr and checks with the locale's dictionary when the chosen one is not installed", async () => {
    await writeFile(configFile(), JSON.stringify({ ...(await config()), spellingLanguages: ["tlh"] }));
    const child = spawn(APP_BINARY, [], { env: home.env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    try {
      const window = await mainWindow(home, child.pid);
      expect(await pressKeysUntil(home, window, "ctrl+q", exitOf(child))).toBe(0);
    } finally {
      await stop(child);
    }
    expect(stderr).toContain("no spelling dictionary for the chosen tlh: it is not checked");

    app = await startOnThePlan();
    expect(await markedBesideNonsense(app.session, "Wohnung")).toBe(true);
    expect(await markedBesideNonsense(app.session, "house")).toBe(false);
  });
});
