import type { Locator } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { firstStart, openMainLayout, PICKER_SCRIPT, writeOutside } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    /** The longest main-thread task seen since the page started observing, in ms. */
    longestTask: number;
  }
}

// Measures, never asserts: how long the page is held while the feed renders a huge note.
const LONG_TASKS_SCRIPT = `
  window.longestTask = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
  }).observe({ type: "longtask", buffered: true });
`;

const LATIN_1 = [0x63, 0x61, 0x66, 0xe9, 0x20, 0x61, 0x75, 0x20, 0x6c, 0x61, 0x69, 0x74]; // "café au lait" in Latin-1
const BOM = [0xef, 0xbb, 0xbf, ...new TextEncoder().encode("# Heading\n\nbody")];
const withBom = (text: string) => [0xef, 0xbb, 0xbf, ...new TextEncoder().encode(text)];
const READ_ONLY = "Read-only: this file is not valid UTF-8 text, and saving would change its bytes.";
const HUGE_LAST_LINE = "The very last line of the huge note.";

// Fixed "random" bytes with NULs, stray continuation bytes and 0xFF, so a failure can be replayed.
function binaryBytes(): number[] {
  let seed = 11;
  return Array.from({ length: 2048 }, (_, i) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return i % 16 === 0 ? 0 : seed >>> 24;
  });
}

/** Files of the "notes" folder: bytes as given, or a 20 MB note of realistic markdown made in the page. */
type Seed = { name: string; bytes: number[] } | { name: string; huge: true };

const SEEDS: Seed[] = [
  { name: "2024-05-10 Latin.md", bytes: LATIN_1 },
  { name: "2024-05-09 Bom.md", bytes: BOM },
  { name: "2024-05-08 Empty.md", bytes: [] },
  { name: "2024-05-08 Crlf.md", bytes: withBom("# Crlf\r\n\r\nfirst line\r\nsecond line\r\n") },
  { name: "2024-05-07 Binary.md", bytes: binaryBytes() },
  { name: "2024-05-06 Huge.md", huge: true },
  ...["Launch 🚀 day", "שלום עולם", "Plan | budget", "#1 # heading"].map((title) => ({
    name: `2024-05-05 ${title}.md`,
    bytes: [...new TextEncoder().encode(`text of ${title}`)],
  })),
  { name: "2024-04-01 Draft.md", bytes: [...new TextEncoder().encode("the draft")] },
  ...["Kept", "Dropped", "Reopened", "Contested", "Stranded"].map((title) => ({
    name: `2024-03-01 ${title}.md`,
    bytes: [...new TextEncoder().encode(`${title} text`)],
  })),
];

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, LONG_TASKS_SCRIPT] });

beforeAll(async () => {
  await firstStart(web.page, web.server.origin, []);
  await web.page.evaluate(
    async ([seeds, lastLine]) => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      for (const seed of seeds) {
        const stream = await (await folder.getFileHandle(seed.name, { create: true })).createWritable();
        if ("bytes" in seed) {
          await stream.write(new Uint8Array(seed.bytes));
        } else {
          const block = (i: number) =>
            `## Section ${i}\n\nA paragraph with **bold** words, \`code\` and a [link](https://example.com/${i}).\nIts second line.\n\n- one item\n- another\n\n`;
          const parts: string[] = [];
          for (let i = 0, size = 0; size < 20_000_000; i++) size += parts[parts.push(block(i)) - 1]?.length ?? 0;
          await stream.write(parts.join("") + lastLine);
        }
        await stream.close();
      }
    },
    [SEEDS, HUGE_LAST_LINE] as const,
  );
  const start = Date.now();
  await openMainLayout(web.page, web.server.origin);
  // Below the tall card of the binary file: the huge note's card is drawn once scrolled near.
  await web.page.locator(".snippet-card").first().waitFor({ timeout: 120_000 });
  await showCard("2024-05-06|Huge");
  await web.page.locator(".cut-notice").waitFor({ timeout: 120_000 });
  console.log(
    `the 20 MB note's card showed after ${Date.now() - start} ms; longest task ${await web.page.evaluate(() => window.longestTask)} ms`,
  );
}, 240_000);

// Redraws, reads and writes take their time on a busy machine; the auto-save's own wait is 3 s.
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 30_000 });
const card = (key: string) => web.page.locator(`.snippet-card[data-snippet-key="${key.replaceAll('"', '\\"')}"]`);

// Only cards near the view exist: steps down the feed from the top until the note's card is drawn, and shows its top.
async function showCard(key: string): Promise<void> {
  const shown = await web.page.locator(".content-panel-inner").evaluate(async (area, key) => {
    for (let top = 0; top < area.scrollHeight; top += area.clientHeight / 2) {
      area.scrollTo(0, top);
      for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
      const card = [...area.querySelectorAll<HTMLElement>(".snippet-card")].find(
        (element) => element.dataset.snippetKey === key,
      );
      if (card) {
        card.scrollIntoView();
        return true;
      }
    }
    return false;
  }, key);
  expect(shown).toBe(true);
}
const editor = () => web.page.locator(".floating-editor");
const dot = () => editor().locator(".dirty-indicator");
const notices = () => editor().locator(".editor-notice").allTextContents();
// The document's lines without the placeholder that an empty document shows.
const documentText = () =>
  editor()
    .locator(".cm-line")
    .evaluateAll((lines) =>
      lines
        .map((line) =>
          [...line.childNodes]
            .filter((node) => !(node instanceof Element && node.matches(".cm-placeholder")))
            .map((node) => node.textContent)
            .join(""),
        )
        .join("\n"),
    );
const text = async (locator: Locator) => (await locator.textContent())?.trim();
const listTitles = () => web.page.locator(".snippet-list .snippet-title").allTextContents();
const focusWindow = () => web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
const blurWindow = () => web.page.evaluate(() => window.dispatchEvent(new Event("blur")));

/** Every file of the "notes" folder as name → SHA-256 of its bytes; null when the folder is gone. */
function hashes(): Promise<Record<string, string> | null> {
  return web.page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle("notes").catch(() => null);
    if (folder === null) return null;
    const found: Record<string, string> = {};
    for await (const [name, handle] of folder.entries()) {
      const digest = await crypto.subtle.digest(
        "SHA-256",
        await (await (handle as FileSystemFileHandle).getFile()).arrayBuffer(),
      );
      found[name] = [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
    }
    return found;
  });
}

/** The folder's hashes without the named files, for checking that nothing else changed. */
async function othersThan(...names: string[]): Promise<Record<string, string>> {
  const all = { ...(await hashes()) };
  for (const name of names) delete all[name];
  return all;
}

async function closeEditor(): Promise<void> {
  await editor().locator(".close-button").click();
  await editor().waitFor({ state: "detached" });
}

async function typeAtTheEnd(text: string): Promise<void> {
  await editor().locator(".cm-content").click();
  await web.page.keyboard.press("Control+End");
  await web.page.keyboard.type(text);
}

function nextAlert(): Promise<string> {
  return new Promise((resolve) =>
    web.page.once("dialog", (dialog) => void dialog.dismiss().then(() => resolve(dialog.message()))),
  );
}

describe("the feed and the list with odd notes", () => {
  it.each<{ shows: string; key: string; body: (content: Locator) => Promise<unknown>; expected: unknown }>([
    {
      shows: "replacement marks for Latin-1 bytes",
      key: "2024-05-10|Latin",
      body: (c) => text(c),
      expected: "caf\uFFFD au lait",
    },
    {
      shows: "the heading of a note with a byte-order mark",
      key: "2024-05-09|Bom",
      body: (c) => c.locator("h1").textContent(),
      expected: "Heading",
    },
    {
      shows: "Empty snippet for an empty note",
      key: "2024-05-08|Empty",
      body: (c) => text(c),
      expected: "Empty snippet",
    },
    {
      shows: "replacement marks for a binary file",
      key: "2024-05-07|Binary",
      body: async (c) => (await c.textContent())?.includes("\uFFFD"),
      expected: true,
    },
    {
      shows: "the beginning of a 20 MB note and a notice",
      key: "2024-05-06|Huge",
      body: async (c) => [await c.locator("h2").first().textContent(), await c.locator(".cut-notice").textContent()],
      expected: [
        "Section 0",
        "Only the beginning of this long note is shown here. Open it in the editor to see all of it.",
      ],
    },
    ...["Launch 🚀 day", "שלום עולם", "Plan | budget", "#1 # heading"].map((title) => ({
      shows: `the title ${title} as written, and its text`,
      key: `2024-05-05|${title}`,
      body: async (c: Locator) => [await text(c), await text(card(`2024-05-05|${title}`).locator(".card-title"))],
      expected: [`text of ${title}`, title],
    })),
  ])("shows $shows; no file changes", async ({ key, body, expected }) => {
    const before = await hashes();
    await showCard(key);
    const content = card(key).locator(".card-content");
    await poll(() => body(content)).toEqual(expected);
    expect(await listTitles()).toContain(key.slice("2024-05-05|".length));
    expect(await hashes()).toEqual(before);
  });
});

describe("the editor with odd notes", () => {
  it.each<{
    shows: string;
    key: string;
    file: string;
    notices: string[];
    firstLine: string;
    typed: string;
    saved: boolean;
  }>([
    {
      shows: "a read-only notice for Latin-1 bytes; typing changes nothing",
      key: "2024-05-10|Latin",
      file: "2024-05-10 Latin.md",
      notices: [READ_ONLY],
      firstLine: "caf\uFFFD au lait",
      typed: "X",
      saved: false,
    },
    {
      shows: "a read-only notice for a binary file; typing changes nothing",
      key: "2024-05-07|Binary",
      file: "2024-05-07 Binary.md",
      notices: [READ_ONLY],
      firstLine: "",
      typed: "X",
      saved: false,
    },
    {
      shows: "the heading without the byte-order mark; typing saves",
      key: "2024-05-09|Bom",
      file: "2024-05-09 Bom.md",
      notices: [],
      firstLine: "# Heading",
      typed: "!",
      saved: true,
    },
    {
      shows: "an empty text; typing saves",
      key: "2024-05-08|Empty",
      file: "2024-05-08 Empty.md",
      notices: [],
      firstLine: "",
      typed: "now written",
      saved: true,
    },
  ])("shows $shows, and no other file changes", async ({ key, file, notices: expected, firstLine, typed, saved }) => {
    const before = await hashes();
    await showCard(key);
    await card(key).locator('[title="Edit"]').click();
    await editor().locator(".cm-line").first().waitFor();
    expect(await notices()).toEqual(expected);
    if (firstLine !== "") expect(await editor().locator(".cm-line").first().textContent()).toBe(firstLine);
    const shown = await documentText();

    await typeAtTheEnd(typed);
    if (saved) {
      await poll(() => documentText()).toBe(shown + typed);
      await poll(() => dot().count()).toBe(1);
    } else {
      expect(await documentText()).toBe(shown);
      expect(await dot().count()).toBe(0);
    }
    await closeEditor();
    if (saved) await poll(async () => (await hashes())?.[file]).not.toBe(before?.[file]);
    else expect((await hashes())?.[file]).toBe(before?.[file]);
    expect(await othersThan(file)).toEqual(
      Object.fromEntries(Object.entries(before ?? {}).filter(([name]) => name !== file)),
    );
  });

  it("writes a note with a byte-order mark and CR LF line ends back with its line ends and without the mark", async () => {
    const file = "2024-05-08 Crlf.md";
    const before = await othersThan(file);
    await showCard("2024-05-08|Crlf");
    await card("2024-05-08|Crlf").locator('[title="Edit"]').click();
    await editor().locator(".cm-line").nth(2).click();
    await web.page.keyboard.press("End");
    await web.page.keyboard.type(" edited");
    await poll(() => documentText()).toBe("# Crlf\n\nfirst line edited\nsecond line\n");
    await closeEditor();
    const bytes = () =>
      web.page.evaluate(async (name) => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
        return [...new Uint8Array(await (await (await folder.getFileHandle(name)).getFile()).arrayBuffer())];
      }, file);
    await poll(bytes).toEqual([...new TextEncoder().encode("# Crlf\r\n\r\nfirst line edited\r\nsecond line\r\n")]);
    expect(await othersThan(file)).toEqual(before);
  });

  it("holds the whole 20 MB text, down to its last line, and writes nothing when closed unchanged", async () => {
    const before = await hashes();
    await showCard("2024-05-06|Huge");
    await card("2024-05-06|Huge").locator('[title="Edit"]').click();
    await editor().locator(".cm-content").click();
    await web.page.keyboard.press("Control+End");
    await poll(() => editor().locator(".cm-line").last().textContent()).toBe(HUGE_LAST_LINE);
    expect(await notices()).toEqual([]);
    await closeEditor();
    expect(await hashes()).toEqual(before);
  });
});

describe("titles through a rename", () => {
  let current = "Draft";

  it.each<{ title: string; outcome: string; search: string }>([
    {
      title: "a".repeat(300),
      outcome: "Title is too long: its file name would take 314 bytes, and at most 255 fit",
      search: "",
    },
    { title: "Launch 🚀 again", outcome: "renamed", search: "again" },
    { title: "שלום שוב", outcome: "renamed", search: "שוב" },
    { title: "Draft | final", outcome: "renamed", search: "final" },
    { title: "#2 # draft", outcome: "renamed", search: "draft" },
  ])(
    "$title: $outcome; the list, the feed and the search show it; no other file changes",
    async ({ title, outcome, search }) => {
      const oldFile = `2024-04-01 ${current}.md`;
      const before = await hashes();
      await showCard(`2024-04-01|${current}`);
      await card(`2024-04-01|${current}`).locator('[title="Edit"]').click();
      const field = editor().locator(".title-input");
      await field.fill(title);
      const alert = outcome === "renamed" ? null : nextAlert();
      await field.press("Enter");

      if (alert !== null) {
        expect(await alert).toBe(outcome);
        await poll(() => field.inputValue()).toBe(current);
        await closeEditor();
        expect(await hashes()).toEqual(before);
        return;
      }
      const newFile = `2024-04-01 ${title}.md`;
      await poll(async () => Object.keys((await hashes()) ?? {})).toContain(newFile);
      await closeEditor();
      const after = await hashes();
      expect(after?.[newFile]).toBe(before?.[oldFile]);
      expect(await othersThan(newFile)).toEqual(
        Object.fromEntries(Object.entries(before ?? {}).filter(([name]) => name !== oldFile)),
      );
      expect(await card(`2024-04-01|${title}`).locator(".card-title").textContent()).toBe(title);
      await web.page.locator(".search-box input").fill(search);
      await poll(() => listTitles()).toContain(title);
      await web.page.locator(".search-box input").fill("");
      current = title;
    },
  );
});

describe("changes by another program while a note is open", () => {
  const open = async (title: string) => {
    await showCard(`2024-03-01|${title}`);
    await card(`2024-03-01|${title}`).locator('[title="Edit"]').click();
    await editor().locator(".cm-line").first().waitFor();
  };
  const removeOutside = (name: string) =>
    web.page.evaluate(
      async (name) => (await (await navigator.storage.getDirectory()).getDirectoryHandle("notes")).removeEntry(name),
      name,
    );

  it.each<{ shows: string; title: string; dirty: boolean; change: "delete" | "rewrite" }>([
    { shows: "the editor closes and the card goes", title: "Dropped", dirty: false, change: "delete" },
    {
      shows: "the editor keeps the unsaved text, and the next save writes the file again",
      title: "Reopened",
      dirty: true,
      change: "delete",
    },
    {
      shows: "the conflict question; keeping my changes keeps them unsaved, then saved",
      title: "Contested",
      dirty: true,
      change: "rewrite",
    },
  ])("$change while $title is open: $shows; no other file changes", async ({ title, dirty, change }) => {
    const file = `2024-03-01 ${title}.md`;
    const before = await othersThan(file);
    await open(title);
    if (dirty) await typeAtTheEnd(" and mine");
    if (change === "delete") await removeOutside(file);
    else await writeOutside(web.page, file, "theirs");
    await focusWindow();

    if (change === "rewrite") {
      const dialog = web.page.locator(".conflict-dialog");
      await dialog.waitFor();
      expect(await dialog.locator(".filename").textContent()).toBe(file);
      await dialog.getByRole("button", { name: "Keep My Changes" }).click();
      expect([await documentText(), await dot().count()]).toEqual([`${title} text and mine`, 1]);
    }
    if (dirty) {
      await poll(() => documentText()).toBe(`${title} text and mine`);
      await blurWindow();
      await poll(() =>
        web.page.evaluate(async (name) => {
          const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
          return (await (await folder.getFileHandle(name)).getFile()).text();
        }, file),
      ).toBe(`${title} text and mine`);
      await poll(() => dot().count()).toBe(0);
      await closeEditor();
      expect(await listTitles()).toContain(title);
    } else {
      await editor().waitFor({ state: "detached" });
      await card(`2024-03-01|${title}`).waitFor({ state: "detached" });
    }
    expect(await othersThan(file)).toEqual(before);
  });

  it("the folder removed: the list stays, the save says why it failed, closing keeps the text in the editor, and no folder is made again", async () => {
    await open("Stranded");
    await typeAtTheEnd(" unsaved");
    const titles = await listTitles();
    await web.page.evaluate(async () =>
      (await navigator.storage.getDirectory()).removeEntry("notes", { recursive: true }),
    );
    await focusWindow();
    await blurWindow();

    await poll(() => notices()).toEqual([expect.stringMatching(/^Not saved: .+/)]);
    expect([await documentText(), await dot().count(), await listTitles()]).toEqual([
      "Stranded text unsaved",
      1,
      titles,
    ]);
    await editor().locator(".close-button").click();
    await poll(() => notices()).toEqual([expect.stringMatching(/^Not saved: .+/)]);
    expect([await documentText(), await dot().count()]).toEqual(["Stranded text unsaved", 1]);
    expect(await hashes()).toBeNull();
  });
});
