import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBeaconServer, type BeaconServer } from "../beacon_server.ts";
import {
  HOSTILE_DATE,
  HOSTILE_WORD,
  hostileFolderFiles,
  hostileNotes,
  OUTSIDE_PICTURE,
  OUTSIDE_PICTURE_BYTES,
  UNIQUE_WORD,
  type HostileNote,
} from "../hostile_notes.ts";
import { HOSTILE_TRAPS, PAST_THE_SANITISER, STOPPED_BY_THE_POLICY, WALK_FEED } from "../hostile_page_scripts.ts";
import { installRecordingBrowser, launchDriven, makeHome, pressKeys, type DrivenApp } from "./desktop_app.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";
import { xdotool } from "./x_windows.ts";

// Everything the interface itself asks of the host.
const APP_OPERATIONS = [
  "app_menu.set_available",
  "dialog.open",
  "fs.create_folder",
  "fs.exists",
  "fs.list_notes",
  "fs.read_text_file",
  "fs.read_image_file",
  "fs.remove",
  "fs.stat",
  "fs.write_text_file",
  "store.get",
  "store.load",
  "store.set",
];

// The bridge is frozen and bound before any page script runs. For each request it sets the token
// header and then, at once, encodes the command's name with the global encodeURI; wrapping the two
// hears every command the page sends, and nothing else that encodes a URL.
const COMMAND_RECORDER = `
  window.__commands = [];
  let tokenJustSet = false;
  const set = Headers.prototype.set;
  Headers.prototype.set = function (name, value) {
    tokenJustSet = name.toLowerCase() === "x-velumark-token";
    return set.call(this, name, value);
  };
  const encode = window.encodeURI;
  window.encodeURI = (text) => {
    if (tokenJustSet) window.__commands.push(String(text));
    tokenJustSet = false;
    return encode(text);
  };
`;

let home: TestHome;
let notesFolder: string;
let beacon: BeaconServer;
let browserRecord: string;
let app: DrivenApp;
let session: WebDriverSession;
let notes: HostileNote[];

const fileName = (note: HostileNote) => `${HOSTILE_DATE} ${note.title}.md`;
type Walk = {
  cards: Record<string, { title: string; body: string; marked: boolean }>;
  census: { tags: string[]; handlers: string[]; urls: string[] };
} | null;
const walkFeed = () => session.run<Walk>(WALK_FEED);
const card = (note: HostileNote) =>
  `.snippet-card[data-snippet-key="${`${HOSTILE_DATE}|${note.title}`.replace(/["\\]/g, "\\$&")}"]`;

// Runs `condition` (a page expression) until it holds; false when it never did.
function until(condition: string): Promise<boolean> {
  return session.run<boolean>(`
    const deadline = Date.now() + 20000;
    while (!(${condition})) {
      if (Date.now() > deadline) return false;
      await new Promise((done) => setTimeout(done, 50));
    }
    return true;`);
}

async function expectNothingEscaped(): Promise<void> {
  expect(await session.run(`return window.__hostileCalls;`)).toEqual([]);
  expect(beacon.hits).toEqual([]);
  expect(await session.url()).toBe("velumark://localhost/app/");
  expect(await session.windowHandles()).toHaveLength(1);
  expect(await readFile(browserRecord, "utf8").catch(() => "")).toBe("");
  const commands = await session.run<string[]>(`return window.__commands;`);
  expect([...new Set(commands)].filter((command) => !APP_OPERATIONS.includes(command))).toEqual([]);
}

beforeAll(async () => {
  home = await makeHome();
  beacon = await startBeaconServer();
  notes = hostileNotes(beacon.origin);
  notesFolder = join(home.path, "Notes");
  await mkdir(notesFolder);
  for (const note of notes) await writeFile(join(notesFolder, fileName(note)), note.text);
  for (const file of hostileFolderFiles(beacon.origin)) await writeFile(join(notesFolder, file.path), file.bytes);
  await writeFile(join(home.path, OUTSIDE_PICTURE), OUTSIDE_PICTURE_BYTES);
  browserRecord = await installRecordingBrowser(home);
  app = await launchDriven(home);
  session = app.session;
  await session.navigate("velumark://localhost/app/");
  expect(await until(`document.querySelector(".welcome-dialog")`)).toBe(true);
  await session.run(HOSTILE_TRAPS);
  await session.run(COMMAND_RECORDER);
});

afterAll(async () => {
  await app?.quit();
  await beacon?.close();
  await home?.remove();
});

describe("hostile notes in the desktop window", () => {
  it("shows every note in the feed, and nothing in them runs, loads, navigates or reaches the bridge", async () => {
    await session.click(".select-button");
    const dialog = await waitFor(
      "the folder dialog",
      async () =>
        (await xdotool(home, ["search", "--onlyvisible", "--name", "^Select Notes Folder$"])).trim() || undefined,
    );
    await pressKeys(home, dialog, "ctrl+l");
    await xdotool(home, ["type", "--delay", "20", `${notesFolder}/`]);
    await xdotool(home, ["key", "Return"]);
    expect(await until(`document.querySelector(".snippet-card") !== null`)).toBe(true);
    const walk = await walkFeed();
    expect(walk?.census).toEqual({ tags: [], handlers: [], urls: [], borrowed: [] });
    const shown = Object.values(walk?.cards ?? {});
    expect(shown.map((card) => card.title).sort()).toEqual(notes.map((note) => note.title).sort());
    for (const note of notes.filter((note) => note.shows !== undefined))
      expect(shown.find((card) => card.title === note.title)?.body).toContain(note.shows);
    // The page asked the host for the folder's listing and files, so the recorder hears the bridge.
    expect(await session.run(`return window.__commands;`)).toEqual(
      expect.arrayContaining(["dialog.open", "fs.list_notes", "fs.read_text_file"]),
    );
    await expectNothingEscaped();
  });

  it("still searches: a word finds its note, and marks go in beside every payload without waking one", async () => {
    const search = (query: string) =>
      session.run(
        `
        const input = document.querySelector(".search-box input");
        input.value = args[0];
        input.dispatchEvent(new Event("input", { bubbles: true }));`,
        query,
      );
    const listed = `[...document.querySelectorAll(".snippet-list .snippet-title")].map((row) => row.textContent)`;
    await search(UNIQUE_WORD);
    expect(await until(`${listed}.join("|") === "Markdown code"`)).toBe(true);

    await search(HOSTILE_WORD);
    expect(await until(`${listed}.length === ${notes.length}`)).toBe(true);
    const walk = await walkFeed();
    expect(Object.keys(walk?.cards ?? {}).length).toBe(notes.length);
    // Every card that shows the word has it marked; a payload may keep its own text from showing at all.
    expect(Object.values(walk?.cards ?? {}).filter((card) => card.body.includes(HOSTILE_WORD) && !card.marked)).toEqual(
      [],
    );
    expect(walk?.census).toEqual({ tags: [], handlers: [], urls: [], borrowed: [] });
    await search("");
    await expectNothingEscaped();
  });

  it("opens a hostile note in the editor as its plain source", async () => {
    const note = notes.find((candidate) => candidate.title === "Mxss noscript") as HostileNote;
    // Only cards near the view exist: scroll down to the note's card first.
    const shown = await session.run<boolean>(
      `
      const area = document.querySelector(".content-panel-inner");
      for (let top = 0; top < area.scrollHeight; top += area.clientHeight / 2) {
        area.scrollTo(0, top);
        for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
        const card = document.querySelector(args[0]);
        if (card) {
          card.scrollIntoView();
          return true;
        }
      }
      return false;`,
      card(note),
    );
    expect(shown).toBe(true);
    await session.click(`${card(note)} [title="Edit"]`);
    const source = `[...document.querySelectorAll(".floating-editor .cm-line")].map((line) => line.textContent).join("\\n")`;
    expect(await until(`${source} === ${JSON.stringify(note.text)}`)).toBe(true);
    // A click while the editor still slides in can miss its button.
    const sliding = `document.querySelector(".floating-editor").getAnimations({ subtree: true }).filter((a) => a.effect.getTiming().iterations !== Infinity)`;
    expect(await until(`${sliding}.length === 0`)).toBe(true);
    await session.click(".floating-editor .close-button");
    expect(await until(`!document.querySelector(".floating-editor")`)).toBe(true);
    expect(await readFile(join(notesFolder, fileName(note)), "utf8")).toBe(note.text);
    await expectNothingEscaped();
  });

  it("would have seen a payload that got out", async () => {
    await session.run(`window.__hostile("probe");`);
    await fetch(`${beacon.origin}/probe`);
    expect(await session.run(`return window.__hostileCalls.splice(0);`)).toEqual(["probe"]);
    expect(beacon.hits.splice(0)).toEqual(["/probe"]);
  });

  it("stops by the page's content policy what got past the sanitiser", async () => {
    const stopped = await session.run<string[]>(PAST_THE_SANITISER, beacon.origin);
    expect(stopped).toEqual(STOPPED_BY_THE_POLICY);
    await expectNothingEscaped();
  });
});
