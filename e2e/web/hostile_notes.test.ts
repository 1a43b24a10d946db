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
import { firstStart, openMainLayout, PICKER_SCRIPT, readNote, writeRootFiles } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

let beacon: BeaconServer;
let notes: HostileNote[];

// What the notes managed to do, seen from outside the page: calls of the sink from any frame,
// requests, frame navigations, new pages and dialogs.
const sinkCalls: string[] = [];
const requests: string[] = [];
// Requests the page's content policy stopped before they left the browser.
const blocked = new Set<string>();
const navigations: string[] = [];
const pagesOpened: string[] = [];
const dialogs: string[] = [];

// Hooked before the browser's, so the beacon is closed only once the browser is.
beforeAll(async () => {
  beacon = await startBeaconServer();
});

afterAll(async () => {
  await beacon?.close();
});

const web = startWebSuite({
  bindings: { __hostile: ({ frame }, what: unknown) => void sinkCalls.push(`${String(what)} in ${frame.url()}`) },
  initScripts: [PICKER_SCRIPT, HOSTILE_TRAPS],
});

const fileName = (note: HostileNote) => `${HOSTILE_DATE} ${note.title}.md`;
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 30_000 });
type Walk = {
  cards: Record<string, { title: string; body: string; marked: boolean }>;
  census: { tags: string[]; handlers: string[]; urls: string[] };
} | null;
const walkFeed = () => web.page.evaluate<Walk>(`(async () => { ${WALK_FEED} })()`);
const listTitles = () => web.page.locator(".snippet-list .snippet-title").allTextContents();
const card = (title: string) =>
  web.page.locator(".snippet-card").filter({ has: web.page.locator(".card-title", { hasText: title }) });

function expectNothingEscaped(): void {
  expect(sinkCalls).toEqual([]);
  expect(beacon.hits).toEqual([]);
  // The folder's pictures are shown from object URLs of the page's own origin.
  const own = [`${web.server.origin}/`, `blob:${web.server.origin}/`];
  expect(requests.filter((url) => !own.some((start) => url.startsWith(start)) && !blocked.has(url))).toEqual([]);
  expect(navigations).toEqual([`${web.server.origin}/app/`]);
  expect(pagesOpened).toEqual([]);
  expect(dialogs).toEqual([]);
}

beforeAll(async () => {
  notes = hostileNotes(beacon.origin);
  await firstStart(
    web.page,
    web.server.origin,
    notes.map((note) => ({ name: fileName(note), text: note.text })),
  );
  await writeRootFiles(web.page, [
    ...hostileFolderFiles(beacon.origin).map((file) => ({ ...file, path: `notes/${file.path}` })),
    { path: OUTSIDE_PICTURE, bytes: OUTSIDE_PICTURE_BYTES },
  ]);
  web.browser.context.on("page", (opened) => pagesOpened.push(opened.url()));
  web.browser.context.on("request", (request) => requests.push(request.url()));
  web.browser.context.on("requestfailed", (request) => {
    if (request.failure()?.errorText === "csp") blocked.add(request.url());
  });
  web.page.on("framenavigated", (frame) => navigations.push(frame.url()));
  web.page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
});

describe("hostile notes in the browser", () => {
  it("shows every note in the feed, and nothing in them runs, loads, navigates or submits", async () => {
    await openMainLayout(web.page, web.server.origin);
    await web.page.locator(".snippet-card").first().waitFor();
    const walk = await walkFeed();
    expect(walk?.census).toEqual({ tags: [], handlers: [], urls: [], borrowed: [] });
    const shown = Object.values(walk?.cards ?? {});
    expect(shown.map((card) => card.title).sort()).toEqual(notes.map((note) => note.title).sort());
    for (const note of notes.filter((note) => note.shows !== undefined)) {
      expect(shown.find((card) => card.title === note.title)?.body).toContain(note.shows);
    }
    expectNothingEscaped();
  });

  it("still searches: a word finds its note, and marks go in beside every payload without waking one", async () => {
    const search = web.page.locator(".search-box input");
    await search.fill(UNIQUE_WORD);
    await poll(listTitles).toEqual(["Markdown code"]);
    expect(await card("Markdown code").locator(".card-content mark").allTextContents()).toEqual([UNIQUE_WORD]);

    await search.fill(HOSTILE_WORD);
    await poll(async () => (await listTitles()).length).toBe(notes.length);
    const walk = await walkFeed();
    expect(Object.keys(walk?.cards ?? {}).length).toBe(notes.length);
    // Every card that shows the word has it marked; a payload may keep its own text from showing at all.
    expect(Object.values(walk?.cards ?? {}).filter((card) => card.body.includes(HOSTILE_WORD) && !card.marked)).toEqual(
      [],
    );
    expect(walk?.census).toEqual({ tags: [], handlers: [], urls: [], borrowed: [] });
    const hostileTitle = notes.find((note) => note.title.startsWith("<img")) as HostileNote;
    expect(await web.page.locator(".snippet-list .snippet-title mark").allTextContents()).toEqual([HOSTILE_WORD]);
    expect(
      await web.page
        .locator(".snippet-list .snippet-title")
        .filter({ has: web.page.locator("mark") })
        .textContent(),
    ).toBe(hostileTitle.title);
    await search.press("Escape");
    expectNothingEscaped();
  });

  it("opens a hostile note in the editor as its plain source", async () => {
    const note = notes.find((candidate) => candidate.title === "Mxss math") as HostileNote;
    await card(note.title).locator('button[title="Edit"]').click();
    const lines = web.page.locator(".floating-editor .cm-line");
    await poll(() => lines.evaluateAll((nodes) => nodes.map((node) => node.textContent ?? "").join("\n"))).toBe(
      note.text,
    );
    await web.page.locator(".floating-editor .close-button").click();
    await web.page.locator(".floating-editor").waitFor({ state: "detached" });
    expect(await readNote(web.page, fileName(note))).toBe(note.text);
    expectNothingEscaped();
  });

  it("would have seen a payload that got out", async () => {
    await web.page.evaluate(`window.__hostile("probe")`);
    await fetch(`${beacon.origin}/probe`);
    expect(sinkCalls.splice(0).map((call) => call.split(" ")[0])).toEqual(["probe"]);
    expect(beacon.hits.splice(0)).toEqual(["/probe"]);
  });

  it("stops by the page's content policy what got past the sanitiser", async () => {
    const stopped = await web.page.evaluate<string[]>(
      `(async (args) => { ${PAST_THE_SANITISER} })(${JSON.stringify([beacon.origin])})`,
    );
    expect(stopped).toEqual(STOPPED_BY_THE_POLICY);
    // The probe's own two frames: the one of another origin shows the browser's error page, the other stays inert.
    expect(navigations.splice(1).sort()).toEqual(["about:srcdoc", "chrome-error://chromewebdata/"]);
    expectNothingEscaped();
  });
});
