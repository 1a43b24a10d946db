import { mkdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { installRecordingBrowser, launchDriven, makeHome, pressKeys, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import { SCREENSHOTS } from "./paths.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";
import { xdotool } from "./x_windows.ts";

// Written oldest first, one minute apart, so the order within a day is certain.
const NOTES = [
  { name: "2024-05-01 Weekly plan.md", text: "- [x] done\n- [ ] open" },
  { name: "2024-05-02 Budget.md", text: "Numbers **here**" },
  { name: "2024-05-02 Meeting notes.md", text: "Discuss the roadmap\nsecond line" },
  {
    name: "2024-04-30 Links.md",
    text: "[budget](2024-05-02%20Budget.md) [root](/) [query](?x=1) [web](https://example.org/from-a-note)",
  },
];
const TITLES = ["Meeting notes", "Budget", "Weekly plan", "Links"];
const HEADERS = ["2024-05-02 Thu", "2024-05-01 Wed", "2024-04-30 Tue"];

// What the main layout shows, once it is there and the first card's text has been read.
const MAIN_LAYOUT = `
  const deadline = Date.now() + 20000;
  const ready = () => document.querySelector(".app-container") && !document.querySelector(".snippet-card .loading");
  while (!ready()) {
    if (Date.now() > deadline) return null;
    await new Promise((done) => setTimeout(done, 50));
  }
  const texts = (selector) => [...document.querySelectorAll(selector)].map((node) => node.textContent);
  return {
    folder: document.querySelector(".folder-name").textContent,
    list: texts(".snippet-list .snippet-title"),
    dividers: texts(".snippet-list .date-divider"),
    feed: texts(".content-panel-inner .card-title"),
    headers: texts(".content-panel-inner .date-header"),
    firstBody: document.querySelector(".snippet-card .card-content p").outerHTML,
    icon: document.querySelector(".app-header img").naturalWidth,
    panel: [getComputedStyle(document.querySelector(".left-panel")).backgroundColor, document.querySelector(".left-panel").offsetWidth],
  };
`;

const EXPECTED = {
  folder: "Notes",
  list: TITLES,
  dividers: HEADERS,
  feed: TITLES,
  headers: HEADERS,
  firstBody: "<p>Discuss the roadmap<br>second line</p>",
  icon: 32,
  panel: ["rgb(37, 37, 37)", 280],
};

let home: TestHome;
let notes: string;
let app: DrivenApp | undefined;
let browserRecord: string;

async function openApplicationPage(): Promise<WebDriverSession> {
  app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  return app.session;
}

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  browserRecord = await installRecordingBrowser(home);
  let mtime = 1_714_550_400;
  for (const note of NOTES) {
    mtime += 60;
    await writeFile(join(notes, note.name), note.text);
    await utimes(join(notes, note.name), mtime, mtime);
  }
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("the views in the desktop window", () => {
  it("asks for a folder, and shows the main layout for the folder picked in the host's dialog", async () => {
    const session = await openApplicationPage();
    const welcome = await session.run<string | null>(`
      while (!document.querySelector(".welcome-dialog")) await new Promise((done) => setTimeout(done, 50));
      return document.querySelector(".welcome-dialog h2").textContent;`);
    expect(welcome).toBe("Select a Folder");

    await session.click(".select-button");
    const dialog = await waitFor(
      "the folder dialog",
      async () =>
        (await xdotool(home, ["search", "--onlyvisible", "--name", "^Select Notes Folder$"])).trim() || undefined,
    );
    await pressKeys(home, dialog, "ctrl+l");
    await xdotool(home, ["type", "--delay", "20", `${notes}/`]);
    await xdotool(home, ["key", "Return"]);

    expect(await session.run(MAIN_LAYOUT)).toEqual(EXPECTED);
    // Two frames, so the window has drawn what the page now holds.
    await session.run(`for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));`);
    await mkdir(SCREENSHOTS, { recursive: true });
    await writeFile(join(SCREENSHOTS, "desktop-main.png"), await session.screenshot());
  });

  it("reopens the last folder at the next start", async () => {
    await app?.quit();
    const session = await openApplicationPage();
    expect(await session.run(MAIN_LAYOUT)).toEqual(EXPECTED);
  });

  it("follows a link in a note without leaving the page: a note link selects its note, a web link goes to the system browser", async () => {
    const session = (app as DrivenApp).session;
    const link = (href: string) => `.snippet-card[data-snippet-key="2024-04-30|Links"] .card-content a[href="${href}"]`;
    for (const dead of ["/", "?x=1"]) {
      await session.click(link(dead));
      // Time for a navigation the click might have started.
      await session.run(`await new Promise((done) => setTimeout(done, 300));`);
      expect([dead, await session.url()]).toEqual([dead, "velumark://localhost/app/"]);
    }
    await session.click(link("2024-05-02%20Budget.md"));
    expect(
      await session.run(
        pageReaches(`document.querySelector(".snippet-card.selected")?.dataset.snippetKey === "2024-05-02|Budget"`),
      ),
    ).toBe(true);
    await session.click(link("https://example.org/from-a-note"));
    await waitFor("the system browser", async () =>
      (await readFile(browserRecord, "utf8").catch(() => "")).includes("https://example.org/from-a-note")
        ? true
        : undefined,
    );
    expect([await session.url(), (await session.windowHandles()).length]).toEqual(["velumark://localhost/app/", 1]);
  });

  it("shows a linked note that the search hides: the search is cleared, then the note selected", async () => {
    const session = (app as DrivenApp).session;
    await session.run(`
      const input = document.querySelector(".search-box input");
      input.value = "query";
      input.dispatchEvent(new Event("input", { bubbles: true }));`);
    expect(
      await session.run(
        pageReaches(
          `[...document.querySelectorAll(".snippet-list .snippet-title")].map((row) => row.textContent).join() === "Links"`,
        ),
      ),
    ).toBe(true);
    await session.click(
      `.snippet-card[data-snippet-key="2024-04-30|Links"] .card-content a[href="2024-05-02%20Budget.md"]`,
    );
    expect(
      await session.run(
        pageReaches(`document.querySelector(".snippet-card.selected")?.dataset.snippetKey === "2024-05-02|Budget"`),
      ),
    ).toBe(true);
    expect(await session.run(`return document.querySelector(".search-box input").value;`)).toBe("");
  });

  it("works a card by the window's own keys: its title selects it, its menu opens on Delete and closes on Escape or Tab", async () => {
    const session = (app as DrivenApp).session;
    const window = await (app as DrivenApp).window();
    const card = `.snippet-card[data-snippet-key="2024-05-02|Meeting notes"]`;
    const found = (selector: string) => `document.querySelector(${JSON.stringify(selector)})`;
    const focusIs = (name: string) =>
      `(document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent) === ${JSON.stringify(name)}`;
    const menuHasFocus = `document.activeElement === ${found(`${card} [role="menu"] > [role="menuitem"]`)}`;
    const menuGoneAndFocusOn = (name: string) => `!${found(`${card} [role="menu"]`)} && ${focusIs(name)}`;
    await session.run(`${found(`${card} .card-title`)}.focus();`);
    await pressKeys(home, window, "Return");
    expect(await session.run(pageReaches(found(`${card}.selected[aria-current="true"]`)))).toBe(true);
    await pressKeys(home, window, "Tab");
    await pressKeys(home, window, "Tab");
    expect(await session.run(pageReaches(focusIs("More options for Meeting notes")))).toBe(true);
    await pressKeys(home, window, "Return");
    expect(await session.run(pageReaches(menuHasFocus))).toBe(true);
    await pressKeys(home, window, "Escape");
    expect(await session.run(pageReaches(menuGoneAndFocusOn("More options for Meeting notes")))).toBe(true);
    await pressKeys(home, window, "space");
    expect(await session.run(pageReaches(menuHasFocus))).toBe(true);
    await pressKeys(home, window, "Tab");
    expect(await session.run(pageReaches(menuGoneAndFocusOn("Budget")))).toBe(true);
  });
});
