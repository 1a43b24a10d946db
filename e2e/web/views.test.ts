import { dirname, join } from "node:path";
import type { Locator } from "playwright-core";
import { describe, expect, it } from "vitest";
import { FIXTURES_BUNDLE, type Fixtures } from "../fixtures/paths.ts";
import {
  displayOrderOnDisk,
  firstStart,
  folderNames,
  openMainLayout,
  PICKER_SCRIPT,
  readNote,
  writeOutside,
  type Note,
} from "./notes_folder.ts";
import { SCREENSHOTS } from "./paths.ts";
import { cachedIndexFiles } from "./search_cache.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    velumarkFixtures: Fixtures;
    /** Every `Blob.arrayBuffer()` call (how the web backend reads a file): names in call order, and the most under way at once. */
    reads: { names: string[]; running: number; most: number; delayMs: number };
    ran?: number;
  }
}

// Several days; within a day the later-written note is newer and comes first.
const NOTES: Note[] = [
  { name: "2024-05-01 Weekly plan.md", text: "- [x] done\n- [ ] open" },
  {
    name: "2024-05-01 Unsafe.md",
    text: '<img src="x" alt="" onerror="window.ran = 1">\n\n[click me](javascript:window.ran=2)',
  },
  { name: "2024-05-01 Empty.md", text: "" },
  { name: "2024-05-02 R&D plan.md", text: "Budget memo with an amplifier" },
  { name: "2024-05-02 Amp & co.md", text: "Amp & co\nsecond line" },
  { name: "2024-05-03 Park plan.md", text: "A walk in the park, an ark and more" },
  { name: "2024-05-03 Meeting notes.md", text: "Discuss the **roadmap**" },
];
const HEADERS = ["2024-05-03 Fri", "2024-05-02 Thu", "2024-05-01 Wed"];

// Counts file reads; runs before any page script.
const READS_SCRIPT = `
  window.reads = { names: [], running: 0, most: 0, delayMs: Number(localStorage.getItem("velumark-e2e-read-delay") ?? 0) };
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function () {
    const reads = window.reads;
    reads.names.push(this.name);
    reads.running += 1;
    reads.most = Math.max(reads.most, reads.running);
    try {
      if (reads.delayMs > 0) await new Promise((resolve) => setTimeout(resolve, reads.delayMs));
      return await arrayBuffer.call(this);
    } finally {
      reads.running -= 1;
    }
  };
`;

const web = startWebSuite({
  mounts: { "/e2e-fixtures/": dirname(FIXTURES_BUNDLE) },
  initScripts: [PICKER_SCRIPT, READS_SCRIPT],
  screenshots: true,
});

const texts = (locator: Locator): Promise<string[]> =>
  locator.evaluateAll((nodes) => nodes.map((node) => node.textContent ?? ""));
const listTitles = () => texts(web.page.locator(".snippet-list .snippet-title"));
const feedTitles = () => texts(web.page.locator(".content-panel-inner .card-title"));
const searchInput = () => web.page.locator(".search-box input");
const card = (title: string) =>
  web.page.locator(".snippet-card").filter({ has: web.page.locator(".card-title", { hasText: title }) });
// Redraws, reads and the indexing pass take their time on a busy machine.
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const style = (locator: Locator, property: string) =>
  locator.evaluate((node, property) => getComputedStyle(node).getPropertyValue(property), property);

/** Waits until the search index answers for the whole folder. */
async function indexed(): Promise<void> {
  await poll(async () => {
    await searchInput().fill("roadmap");
    const found = await listTitles();
    await searchInput().press("Escape");
    return found;
  }).toEqual(["Meeting notes"]);
}

describe("start", () => {
  it("holds the loading screen while start-up runs", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    // A last folder whose handle database never opens keeps start-up waiting.
    await web.page.evaluate(() =>
      localStorage.setItem("velumark-config", JSON.stringify({ lastFolderPath: "fsa:notes:1" })),
    );
    const stalled = await web.browser.context.newPage();
    await stalled.addInitScript({ content: "indexedDB.open = () => ({});" });
    await stalled.goto(`${web.server.origin}/app/`);
    // The screen draws the layout start-up will show, the spinner where that layout waits.
    const spinner = stalled.locator(".loading-screen .loading-spinner").locator("visible=true");
    await spinner.waitFor();
    const look = await spinner.evaluate((element: HTMLElement) => {
      const look = getComputedStyle(element);
      return {
        size: [element.offsetWidth, element.offsetHeight],
        ring: [
          look.borderTopColor,
          look.borderRightColor,
          look.borderBottomColor,
          look.borderLeftColor,
          look.borderTopWidth,
        ],
        turn: [look.animationDuration, look.animationTimingFunction, look.animationIterationCount],
        screen: getComputedStyle(element.closest(".loading-screen") as HTMLElement).backgroundColor,
      };
    });
    await stalled.close();
    // A page left in the background gets no animation frames, and every click waits for two.
    await web.page.bringToFront();
    expect(look).toEqual({
      size: [40, 40],
      ring: ["rgb(156, 39, 176)", "rgb(58, 58, 58)", "rgb(58, 58, 58)", "rgb(58, 58, 58)", "3px"],
      turn: ["0.8s", "linear", "infinite"],
      screen: "rgb(26, 26, 26)",
    });
  });

  it("first shows the welcome dialog with its texts", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await web.page.goto(`${web.server.origin}/app/`);
    const dialog = web.page.locator(".welcome-overlay .welcome-dialog");
    await dialog.waitFor();
    expect(await web.page.getByRole("heading", { name: "Select a Folder" }).isVisible()).toBe(true);
    expect(await web.page.locator(".welcome-dialog .description").innerText()).toBe(
      "Select a folder to store your markdown notes.\n\nUse a cloud folder (iCloud Drive, Google Drive, Dropbox) to sync notes across all your devices automatically.",
    );
    expect(
      await web.page
        .locator(".welcome-dialog .app-icon")
        .evaluate((img: HTMLImageElement) => [img.alt, new URL(img.src).pathname, img.width]),
    ).toEqual(["Velumark", "/app/apple-touch-icon.png", 64]);
    expect(await style(web.page.locator(".welcome-overlay"), "background-color")).toBe("rgba(0, 0, 0, 0.7)");
    expect(await style(dialog, "background-color")).toBe("rgb(30, 30, 30)");
    await web.page.screenshot({ path: join(SCREENSHOTS, "welcome.png") });
  });

  it("shows Loading... while the picker is open, then a failure's message, and enables the button again", async () => {
    const button = web.page.locator(".select-button");
    await web.page.evaluate(() => (window.holdPicker = true));
    await button.click();
    await poll(() => button.textContent()).toBe("Loading...");
    expect(await button.isDisabled()).toBe(true);
    // The button turns busy before the picker is asked: a release before that would be lost.
    await poll(() => web.page.evaluate(() => typeof window.releasePicker)).toBe("function");
    await web.page.evaluate(() => {
      window.pickerFolder = null;
      window.releasePicker?.();
    });
    await web.page.locator(".welcome-dialog .error").waitFor();
    expect(await web.page.locator(".welcome-dialog .error").textContent()).toMatch(/\S/);
    expect([await button.textContent(), await button.isDisabled()]).toEqual(["Select Folder", false]);
    expect(await web.page.locator(".app-container").count()).toBe(0);
  });

  it("shows the unsupported notice where folders cannot be picked", async () => {
    await web.page.evaluate(() => delete (window as { showDirectoryPicker?: unknown }).showDirectoryPicker);
    await web.page.locator(".select-button").click();
    const notice = web.page.locator(".unsupported-notice");
    await notice.waitFor();
    expect(await texts(notice.locator("strong, p"))).toEqual([
      "Browser Not Supported",
      "Velumark requires the File System Access API, which is only available in Chromium-based browsers (Chrome, Edge, Opera).",
    ]);
    expect(await web.page.locator(".select-button").count()).toBe(0);
  });
});

describe("main layout", () => {
  it("opens on Select Folder and shows list and feed by date, newest first, with weekday dividers", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    expect(await listTitles()).toEqual(await displayOrderOnDisk(web.page));
    expect(await feedTitles()).toEqual(await displayOrderOnDisk(web.page));
    expect(await texts(web.page.locator(".snippet-list .date-divider"))).toEqual(HEADERS);
    expect(await texts(web.page.locator(".content-panel-inner .date-header"))).toEqual(HEADERS);
    expect(await web.page.locator(".folder-name").textContent()).toBe("notes");
    expect(await searchInput().getAttribute("placeholder")).toMatch(/^(Search \(⌘K\)|Indexing\.\.\. \d+\/7)$/);
    expect(await card("Meeting notes").getAttribute("data-snippet-key")).toBe("2024-05-03|Meeting notes");

    await poll(() => card("Empty").locator(".card-content").innerHTML()).toContain(
      '<p class="empty-content">Empty snippet</p>',
    );
    await poll(() =>
      card("Weekly plan")
        .locator("input[type=checkbox]")
        .evaluateAll((boxes) => boxes.map((box) => (box as HTMLInputElement).disabled)),
    ).toEqual([true, true]);
  });

  it("draws the palette, the layers and the sizes of the style", async () => {
    const look = await web.page.evaluate(() => {
      const of = (selector: string) => getComputedStyle(document.querySelector(selector) as Element);
      const box = (selector: string) => (document.querySelector(selector) as Element).getBoundingClientRect();
      return {
        leftPanel: [of(".left-panel").backgroundColor, box(".left-panel").width],
        divider: [of(".divider").backgroundColor, of(".divider").cursor, box(".divider").width],
        content: of(".content-panel").backgroundColor,
        dateDivider: [of(".date-divider").color, of(".date-header").color],
        card: [of(".snippet-card").backgroundColor, of(".snippet-card").borderRadius],
        cardIcon: [
          of(".card-icon").color,
          of(".card-icon").fontWeight,
          document.querySelector(".card-icon")?.textContent,
        ],
        actions: [...document.querySelectorAll(".snippet-card .action-button")].slice(0, 2).map((button) => {
          const size = button.getBoundingClientRect();
          const icon = (button.querySelector(".icon") as Element).getBoundingClientRect();
          return [button.getAttribute("title"), size.width, size.height, icon.width, icon.height];
        }),
        fab: [
          of(".fab").backgroundColor,
          of(".fab").zIndex,
          box(".fab").width,
          document.querySelector(".fab")?.getAttribute("title"),
        ],
        body: [of("body").backgroundColor, of("body").color, of("html").overflow],
      };
    });
    expect(look).toEqual({
      leftPanel: ["rgb(37, 37, 37)", 280],
      divider: ["rgb(58, 58, 58)", "col-resize", 4],
      content: "rgb(26, 26, 26)",
      dateDivider: ["rgb(230, 149, 0)", "rgb(230, 149, 0)"],
      card: ["rgb(30, 30, 30)", "8px"],
      cardIcon: ["rgb(233, 69, 96)", "700", "{v}"],
      actions: [
        ["Edit", 32, 32, 18, 18],
        ["More options", 32, 32, 18, 18],
      ],
      fab: ["rgb(156, 39, 176)", "40", 56, "New snippet (Cmd+N)"],
      body: ["rgb(26, 26, 26)", "rgb(255, 255, 255)", "hidden"],
    });
    await web.page.mouse.move(0, 0);
    await web.page.screenshot({ path: join(SCREENSHOTS, "main.png") });
  });

  it("opens the about popup from the product header and closes it by Escape, the close button and the dimmed layer", async () => {
    const popup = web.page.locator(".about-overlay .about-popup");
    await web.page.locator(".app-header").click();
    await popup.waitFor();
    expect(await texts(popup.locator(".about-features li"))).toEqual([
      "Local file storage — your data stays on your device",
      "Notes organized by date, always in stable order",
      "Rich markdown editing",
      "Full-text search across all notes",
      "Cross-platform: Web, macOS, Windows, Linux",
    ]);
    expect(await popup.locator(".about-version").textContent()).toBe("Version 1.1.0");
    const site = popup.locator(".about-links a");
    expect([
      await site.textContent(),
      await site.getAttribute("href"),
      await site.getAttribute("target"),
      await site.getAttribute("rel"),
    ]).toEqual(["velumark.app", "https://velumark.app", "_blank", "noopener noreferrer"]);
    expect(await popup.locator(".about-contact").innerText()).toBe("Questions or feedback? hello@velumark.app");
    expect(await popup.locator(".about-contact a").getAttribute("href")).toBe("mailto:hello@velumark.app");
    await web.page.screenshot({ path: join(SCREENSHOTS, "about.png") });

    await popup.locator(".about-description").click();
    expect(await popup.isVisible()).toBe(true);
    await web.page.keyboard.press("Escape");
    await popup.waitFor({ state: "detached" });
    await web.page.locator(".app-header").click();
    await popup.locator(".about-close").click();
    await popup.waitFor({ state: "detached" });
    await web.page.locator(".app-header").click();
    await web.page.mouse.click(5, 5);
    await popup.waitFor({ state: "detached" });
  });

  it("searches on every keystroke and returns to date order on Escape", async () => {
    await indexed();
    const afterKey: string[][] = [];
    await searchInput().focus();
    for (const key of ["m", "e", "e"]) {
      await web.page.keyboard.press(key);
      afterKey.push(await listTitles());
    }
    // Hits come in score order; what matters is that each keystroke searched.
    expect(afterKey.map((titles) => titles.sort())).toEqual([
      ["Meeting notes", "Park plan", "R&D plan", "Unsafe"],
      ["Meeting notes", "R&D plan", "Unsafe"],
      ["Meeting notes"],
    ]);
    expect(await feedTitles()).toEqual(["Meeting notes"]);
    await web.page.keyboard.press("Escape");
    expect(await searchInput().inputValue()).toBe("");
    expect(await listTitles()).toEqual(await displayOrderOnDisk(web.page));
    expect(await web.page.locator(".clear-button").count()).toBe(0);
  });

  it.each([
    { query: "NOTES meet", title: "Meeting notes", html: "<mark>Meet</mark>ing <mark>notes</mark>" },
    { query: "plan ark", title: "Park plan", html: "P<mark>ark</mark> <mark>plan</mark>" },
    { query: "amp", title: "R&D plan", html: "R&amp;D plan" },
    { query: "amp", title: "Amp & co", html: "<mark>Amp</mark> &amp; co" },
    { query: "plan a", title: "Park plan", html: "P<mark>a</mark>rk <mark>plan</mark>" },
    // One mark over overlapping words, a later one no less than an earlier.
    { query: "ar park", title: "Park plan", html: "<mark>Park</mark> plan" },
  ])("highlights $query in $title in the list and the feed, leaving its text whole", async ({ query, title, html }) => {
    await searchInput().fill(query);
    const row = web.page.locator(".snippet-list .snippet-title", { hasText: title });
    expect([await row.innerHTML(), await row.textContent()]).toEqual([html, title]);
    const heading = card(title).locator(".card-title");
    expect([await heading.innerHTML(), await heading.textContent()]).toEqual([html, title]);
    await searchInput().press("Escape");
  });

  it("marks query words in the rendered text only, never in its markup", async () => {
    await searchInput().fill("amp co");
    const body = card("Amp & co").locator(".card-content p");
    await poll(() => body.evaluate((paragraph) => paragraph.outerHTML)).toBe(
      "<p><mark>Amp</mark> &amp; <mark>co</mark><br>se<mark>co</mark>nd line</p>",
    );
    expect(await style(body.locator("mark").first(), "background-color")).toBe("rgba(255, 213, 0, 0.4)");
    await searchInput().press("Escape");
  });

  it("runs nothing from a note's markup or links", async () => {
    const unsafe = card("Unsafe");
    await poll(() => unsafe.locator(".card-content").innerHTML()).toContain("click me");
    expect(await unsafe.locator(".card-content").innerHTML()).not.toMatch(/onerror|javascript:/);
    // "x" is looked for in the notes folder; once it is found missing, the image is its placeholder.
    await poll(() => unsafe.locator(".image-placeholder").count()).toBe(1);
    await unsafe.locator(".card-content a").click();
    expect(await web.page.evaluate(() => window.ran)).toBeUndefined();
    expect(new URL(web.page.url()).pathname).toBe("/app/");
  });

  it("clamps the divider drag to 250..600 and keeps the width across a reload", async () => {
    const divider = web.page.locator(".divider");
    const width = () => web.page.locator(".left-panel").evaluate((panel) => panel.getBoundingClientRect().width);
    const grip = (await divider.boundingBox())!;
    await web.page.mouse.move(grip.x + 2, grip.y + 100);
    await web.page.mouse.down();
    expect([
      await divider.getAttribute("class"),
      await web.page.evaluate(() => [document.body.style.cursor, document.body.style.userSelect]),
    ]).toEqual([expect.stringContaining("dragging"), ["col-resize", "none"]]);
    await web.page.mouse.move(120, 300);
    expect(await width()).toBe(250);
    await web.page.mouse.move(900, 300);
    expect(await width()).toBe(600);
    // Away from the divider the drag keeps its colour.
    await poll(() => style(divider, "background-color")).toBe("rgb(156, 39, 176)");
    await web.page.mouse.up();
    expect(await web.page.evaluate(() => [document.body.style.cursor, document.body.style.userSelect])).toEqual([
      "",
      "",
    ]);
    await poll(() =>
      web.page.evaluate(() => JSON.parse(localStorage.getItem("velumark-config") ?? "{}").leftPanelWidth),
    ).toBe(600);

    // A release without a drag writes nothing.
    await web.page.evaluate(() =>
      localStorage.setItem(
        "velumark-config",
        JSON.stringify({ ...JSON.parse(localStorage.getItem("velumark-config") ?? "{}"), leftPanelWidth: 420 }),
      ),
    );
    await web.page.mouse.move(700, 300);
    await web.page.mouse.down();
    await web.page.mouse.up();
    expect(
      await web.page.evaluate(() => JSON.parse(localStorage.getItem("velumark-config") ?? "{}").leftPanelWidth),
    ).toBe(420);

    await web.page.reload();
    await web.page.locator(".app-container").waitFor();
    expect(await width()).toBe(420);
    expect(await listTitles()).toEqual(await displayOrderOnDisk(web.page));
  });

  it("deletes a note through its menu and the dialog", async () => {
    const target = card("Weekly plan");
    await target.getByTitle("More options").click();
    const menu = target.locator(".dropdown-menu");
    expect(await texts(menu.locator(".menu-item"))).toEqual(["2024-05-01 Weekly plan.md", "Delete"]);
    expect(await target.getAttribute("class")).not.toContain("selected");

    await web.page.mouse.click(700, 5);
    await menu.waitFor({ state: "detached" });
    await target.getByTitle("More options").click();
    await menu.getByText("Delete").click();
    const dialog = web.page.locator(".delete-overlay .delete-dialog");
    expect(await dialog.locator(".filename").textContent()).toBe("2024-05-01 Weekly plan.md");
    expect(await dialog.locator(".warning").textContent()).toBe(
      "This will permanently delete the file from your local disk. This action cannot be undone and the file cannot be recovered from the recycle bin.",
    );
    expect(await target.getAttribute("class")).toContain("selected");

    await dialog.getByRole("button", { name: "Cancel" }).click();
    expect(await folderNames(web.page)).toContain("2024-05-01 Weekly plan.md");

    await target.getByTitle("More options").click();
    await menu.getByText("Delete").click();
    await dialog.getByRole("button", { name: "Delete" }).click();
    await poll(listTitles).not.toContain("Weekly plan");
    expect(await listTitles()).toEqual(await displayOrderOnDisk(web.page));
    expect(await folderNames(web.page)).not.toContain("2024-05-01 Weekly plan.md");
  });

  it("keeps one menu open at a time: the folder menu and a card's menu close each other", async () => {
    const folderMenu = web.page.locator(".folder-dropdown");
    const cardMenu = card("Meeting notes").locator(".dropdown-menu");
    await web.page.locator(".folder-button").click();
    await folderMenu.waitFor();
    await card("Meeting notes").getByTitle("More options").click();
    await cardMenu.waitFor();
    await poll(() => folderMenu.count()).toBe(0);

    await web.page.locator(".folder-button").click();
    await folderMenu.waitFor();
    await poll(() => cardMenu.count()).toBe(0);
    await web.page.locator(".folder-button").click();
    await folderMenu.waitFor({ state: "detached" });
  });

  it("takes in a note added and a note changed by another program when the window gains focus", async () => {
    await writeOutside(web.page, "2024-05-04 From phone.md", "synced **text**");
    await writeOutside(web.page, "2024-05-03 Park plan.md", "Changed elsewhere");
    expect(await listTitles()).not.toContain("From phone");
    await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await poll(listTitles).toEqual([
      "From phone",
      "Park plan",
      "Meeting notes",
      "Amp & co",
      "R&D plan",
      "Empty",
      "Unsafe",
    ]);
    await poll(() => card("Park plan").locator(".card-content").innerText()).toBe("Changed elsewhere");
    await poll(() =>
      card("From phone")
        .locator(".card-content p")
        .evaluate((paragraph) => paragraph.outerHTML),
    ).toBe("<p>synced <strong>text</strong></p>");
  });
});

describe("folder menu", () => {
  const rows = () => texts(web.page.locator(".recent-folder-item .item-name"));
  const menu = () => web.page.locator(".folder-dropdown");

  async function pickFromMenu(folder: string): Promise<void> {
    await web.page.evaluate((folder) => (window.pickerFolder = folder), folder);
    await web.page.locator(".folder-button").click();
    await menu().getByText("Open Different Folder...").click();
    await poll(() => web.page.locator(".folder-name").textContent()).toBe(folder);
  }

  it("lists the recent folders by name and keeps the menu open while one is removed", async () => {
    await firstStart(web.page, web.server.origin, []);
    await openMainLayout(web.page, web.server.origin, "beta");
    await pickFromMenu("alpha");
    await pickFromMenu("gamma");
    expect(await web.page.locator(".snippet-list .empty-state").textContent()).toBe(
      "No snippets yet. Click + to create one.",
    );
    expect(await texts(web.page.locator(".content-panel-inner .empty-state p"))).toEqual([
      "No snippets to display.",
      "Create a new snippet using the + button.",
    ]);

    await web.page.locator(".folder-button").click();
    await poll(rows).toEqual(["alpha", "beta", "gamma"]);
    expect(await texts(menu().locator(".dropdown-label"))).toEqual(["Recent Folders"]);
    const beta = web.page.locator(".recent-folder-item", { hasText: "beta" });
    const remove = beta.getByTitle("Remove from recent folders");
    expect(await style(remove, "opacity")).toBe("0");
    await beta.hover();
    await poll(() => style(remove, "opacity")).toBe("1");
    await remove.click();
    await poll(rows).toEqual(["alpha", "gamma"]);
    expect(await web.page.locator(".folder-name").textContent()).toBe("gamma");

    await web.page.mouse.click(700, 400);
    await menu().waitFor({ state: "detached" });
  });

  it("opens a recent folder, and removing the open one opens the first by name or returns to the welcome dialog", async () => {
    await web.page.locator(".search-box input").fill("zzz");
    await web.page.locator(".folder-button").click();
    await web.page.locator(".recent-folder-item", { hasText: "alpha" }).click();
    await poll(() => web.page.locator(".folder-name").textContent()).toBe("alpha");
    expect([await menu().count(), await web.page.locator(".search-box input").inputValue()]).toEqual([0, ""]);

    await web.page.locator(".folder-button").click();
    await web.page
      .locator(".recent-folder-item", { hasText: "alpha" })
      .getByTitle("Remove from recent folders")
      .click();
    await poll(() => web.page.locator(".folder-name").textContent()).toBe("gamma");
    await poll(rows).toEqual(["gamma"]);

    await web.page
      .locator(".recent-folder-item", { hasText: "gamma" })
      .getByTitle("Remove from recent folders")
      .click();
    await web.page.locator(".welcome-dialog").waitFor();
  });
});

describe("keys and the new-snippet button", () => {
  const today = () => web.page.evaluate(() => new Date().toLocaleDateString("sv"));

  it("creates snippets by Ctrl+N and by the button, ends editing by Escape, and focuses the search by Ctrl+K", async () => {
    await firstStart(web.page, web.server.origin, NOTES.slice(0, 2));
    await openMainLayout(web.page, web.server.origin);
    const fab = web.page.locator(".fab");
    await web.page.keyboard.press("Control+Shift+N");
    await web.page.keyboard.press("Control+n");
    const untitled = web.page.locator(".snippet-item", { hasText: /^Untitled\b/ });
    await poll(() => untitled.first().getAttribute("class")).toContain("editing");
    expect(await fab.count()).toBe(0);
    expect(await style(untitled.first(), "background-color")).toBe("rgba(156, 39, 176, 0.3)");

    await web.page.keyboard.press("Escape");
    await fab.waitFor();
    await fab.click();
    await poll(listTitles).toEqual(["Untitled 1", "Untitled", "Unsafe", "Weekly plan"]);
    expect(await folderNames(web.page)).toEqual(
      [
        `${await today()} Untitled 1.md`,
        `${await today()} Untitled.md`,
        ...NOTES.slice(0, 2).map((note) => note.name),
      ].sort(),
    );

    await web.page.keyboard.press("Escape");
    await web.page.locator(".content-panel-inner").click({ position: { x: 5, y: 5 } });
    await web.page.keyboard.press("Control+k");
    expect(await web.page.evaluate(() => document.activeElement?.closest(".search-box") !== null)).toBe(true);
  });
});

describe("lazy loading and following the selection", () => {
  const MANY: Note[] = Array.from({ length: 40 }, (_, i) => ({
    name: `2024-06-${String(30 - Math.floor(i / 4)).padStart(2, "0")} Note ${String(i).padStart(2, "0")}.md`,
    text: Array.from({ length: 6 }, (_, line) => `Line ${line} of note ${i}`).join("\n\n"),
  }));

  const areaBox = () =>
    web.page.locator(".content-panel-inner").evaluate((area) => area.getBoundingClientRect().toJSON() as DOMRect);
  const cardTop = (title: string) => card(title).evaluate((element) => element.getBoundingClientRect().top);
  const loaded = (title: string) =>
    card(title)
      .locator(".loading")
      .count()
      .then((count) => count === 0);
  const isRead = (title: string) =>
    web.page.evaluate(
      (name) => window.reads.names.includes(name),
      MANY.find((note) => note.name.endsWith(` ${title}.md`))?.name ?? "",
    );

  it("reads the first 20 at most 3 at a time, and a card far below only when scrolled near", async () => {
    await firstStart(web.page, web.server.origin, MANY);
    await openMainLayout(web.page, web.server.origin);
    // The first run reads every file for the search index; the next start finds the index cached.
    await poll(() => cachedIndexFiles(web.page)).toBe(40);
    await web.page.evaluate(() => localStorage.setItem("velumark-e2e-read-delay", "100"));
    await web.page.reload();
    await web.page.locator(".app-container").waitFor();
    const titles = await listTitles();
    await poll(() => web.page.evaluate(() => window.reads.names.length)).toBe(20);
    await poll(() => web.page.evaluate(() => window.reads.running)).toBe(0);
    const reads = await web.page.evaluate(() => window.reads);
    expect(reads.most).toBe(3);
    expect(reads.names).toEqual(
      titles.slice(0, 20).map((title) => MANY.find((note) => note.name.endsWith(` ${title}.md`))?.name),
    );

    // Only cards near the view exist: one far below has no element and no read until scrolled near.
    const area = await areaBox();
    const farTitle = titles[30]!;
    expect(await card(farTitle).count()).toBe(0);
    expect(await isRead(farTitle)).toBe(false);

    // Its top 300 to 400 px below the bottom edge: within the 500 px margin.
    // One look per step: a card at the window's edge may be drawn and dropped again as heights settle.
    const feed = web.page.locator(".content-panel-inner");
    const drawnTop = (title: string) =>
      web.page.evaluate((wanted) => {
        const found = [...document.querySelectorAll(".snippet-card")].find((element) =>
          element.querySelector(".card-title")?.textContent?.includes(wanted),
        );
        return found ? found.getBoundingClientRect().top : null;
      }, title);
    // Each step waits for the frames that draw it, so the look after it sees the cards it brought: scrolling on
    // past a card not drawn yet would carry the ones below it into the loading margin too.
    for (let top = await drawnTop(farTitle); top === null || top > area.bottom + 400; top = await drawnTop(farTitle)) {
      await feed.evaluate(
        (element) =>
          new Promise((drawn) => {
            element.scrollBy(0, 100);
            requestAnimationFrame(() => requestAnimationFrame(drawn));
          }),
      );
    }
    await poll(() => isRead(farTitle)).toBe(true);
    await poll(() => loaded(farTitle)).toBe(true);
    const beyond = titles[titles.indexOf(farTitle) + 4]!;
    expect(await isRead(beyond)).toBe(false);
    expect(await web.page.evaluate(() => window.reads.most)).toBe(3);
  });

  it("scrolls a half-visible card to 16 px below the top when selected, and leaves a wholly visible one", async () => {
    const titles = await listTitles();
    await web.page.locator(".content-panel-inner").evaluate((area) => area.scrollTo(0, 0));
    const area = await areaBox();
    // Only the cards near the view exist, and they move while the feed settles back at its top: one look at the
    // drawn cards per try, until the first card rests at the top.
    const halfVisible = () =>
      web.page.evaluate(
        ({ first, bottom }) => {
          const cards = [...document.querySelectorAll(".content-panel-inner .snippet-card")];
          if (!cards[0]?.querySelector(".card-title")?.textContent?.includes(first)) return "";
          const half = cards.find((element) => {
            const box = element.getBoundingClientRect();
            return box.top < bottom && box.bottom > bottom;
          });
          return half?.querySelector(".card-title")?.textContent?.trim() ?? "";
        },
        { first: titles[0]!, bottom: area.bottom },
      );
    await poll(halfVisible).not.toBe("");
    const half = await halfVisible();
    await web.page.locator(".snippet-list .snippet-item", { hasText: half }).click();
    await poll(async () => Math.round((await cardTop(half)) - area.top)).toBe(16);
    expect(await card(half).getAttribute("class")).toContain("selected");
    expect(await web.page.locator(".snippet-list .snippet-item.selected").textContent()).toContain(half);

    const scrolled = await web.page.locator(".content-panel-inner").evaluate((element) => element.scrollTop);
    const visible = titles[titles.indexOf(half) + 1]!;
    await web.page.locator(".snippet-list .snippet-item", { hasText: visible }).click();
    await poll(() => card(visible).getAttribute("class")).toContain("selected");
    expect(await web.page.locator(".content-panel-inner").evaluate((element) => element.scrollTop)).toBe(scrolled);
  });

  it("loads an unread snippet chosen far below before it scrolls its card into place", async () => {
    const titles = await listTitles();
    const far = titles[32]!;
    expect(await isRead(far)).toBe(false);
    await web.page.locator(".snippet-list .snippet-item", { hasText: far }).click();
    const area = await areaBox();
    await poll(async () => Math.round((await cardTop(far)) - area.top)).toBe(16);
    expect(await loaded(far)).toBe(true);
  });
});

describe("links in notes", () => {
  // Each link kind on one line; the linked notes lie far below the card, between days of taller ones.
  const LINKS: Record<string, string> = {
    plan: "[the plan](2024-06-01%20Plan.md)",
    other: "[the other one](<./2024-06-02 Other.md>)",
    root: "[root](/)",
    query: "[query](?x=1)",
    nowhere: "[nowhere](#nowhere)",
    sub: "[in a sub-folder](sub/2024-06-01%20Plan.md)",
    missing: "[a missing note](2024-06-03%20Missing.md)",
    web: "[the web](https://example.org/from-a-note)",
    mail: "[mail](mailto:someone@example.org)",
  };
  const LINKED: Note[] = [
    { name: "2024-06-01 Plan.md", text: "The plan itself" },
    { name: "2024-06-02 Other.md", text: "Another note" },
    ...[
      "2024-05-20",
      "2024-05-21",
      "2024-05-22",
      "2024-05-23",
      "2024-06-10",
      "2024-06-11",
      "2024-06-12",
      "2024-06-13",
      "2024-06-14",
      "2024-06-15",
    ].map((date) => ({
      name: `${date} Filler.md`,
      text: Array.from({ length: 6 }, (_, line) => `Line ${line} of ${date}`).join("\n\n"),
    })),
    {
      name: "2024-07-01 Links.md",
      text: `${Object.values(LINKS).join("\n\n")}\n\n<form action="/sent"><button>Send</button></form>`,
    },
  ];
  const link = (text: string) => card("Links").locator(".card-content a", { hasText: text });
  // Following a note scrolls the feed far below the links, where their card is no element.
  const backToLinks = () => web.page.locator(".content-panel-inner").evaluate((element) => element.scrollTo(0, 0));
  const atApplicationPage = () =>
    expect([web.page.url(), web.browser.context.pages().length]).toEqual([`${web.server.origin}/app/`, 1]);

  it("never leaves the application page: unsaved text stays, dead links do nothing, web links open a new tab, note links select", async () => {
    await firstStart(web.page, web.server.origin, LINKED);
    await openMainLayout(web.page, web.server.origin);
    await poll(() => card("Links").locator(".card-content a").count()).toBe(Object.keys(LINKS).length);
    await web.page.locator(".snippet-list .snippet-item", { hasText: "Other" }).dblclick();
    await web.page.locator(".floating-editor .cm-content").click();
    await web.page.keyboard.press("Control+End");
    await web.page.keyboard.type(" typed just now");
    for (const dead of ["root", "query", "nowhere", "in a sub-folder", "a missing note", "the plan"]) {
      await backToLinks();
      await link(dead).click({ button: "middle" });
      await link(dead).click({ modifiers: ["Control"] });
      if (dead !== "the plan") await link(dead).click();
      atApplicationPage();
    }
    await backToLinks();
    await card("Links").getByRole("button", { name: "Send" }).click();
    atApplicationPage();
    expect(await web.page.locator(".floating-editor .cm-content").textContent()).toBe("Another note typed just now");

    expect(
      await link("mail").evaluate((element) => [element.getAttribute("target"), element.getAttribute("rel")]),
    ).toEqual(["_blank", "noopener noreferrer"]);
    await web.browser.context.route("https://example.org/**", (route) =>
      route.fulfill({ contentType: "text/html", body: "elsewhere" }),
    );
    const [tab] = await Promise.all([web.browser.context.waitForEvent("page"), link("the web").click()]);
    await tab.waitForLoadState();
    expect([tab.url(), await tab.evaluate(() => window.opener)]).toEqual(["https://example.org/from-a-note", null]);
    await tab.close();
    atApplicationPage();

    const area = await web.page
      .locator(".content-panel-inner")
      .evaluate((element) => element.getBoundingClientRect().top);
    const restsBelowTop = (title: string) =>
      card(title).evaluate((element, top) => Math.round(element.getBoundingClientRect().top - top), area);
    for (const [text, title] of [
      ["the plan", "Plan"],
      ["the other one", "Other"],
    ] as const) {
      await backToLinks();
      await link(text).click();
      await poll(() => card(title).getAttribute("class")).toContain("selected");
      expect(await web.page.locator(".snippet-list .snippet-item.selected .snippet-title").textContent()).toBe(title);
      await poll(() => restsBelowTop(title)).toBe(16);
      atApplicationPage();
    }
    await poll(() => readNote(web.page, "2024-06-02 Other.md")).toBe("Another note typed just now");
  });

  it("shows a linked note that the search hides: the search is cleared, then the note selected and scrolled to", async () => {
    await web.page.keyboard.press("Escape");
    await poll(() => web.page.locator(".floating-editor").count()).toBe(0);
    await poll(async () => {
      await searchInput().fill("nowhere");
      return listTitles();
    }).toEqual(["Links"]);
    await link("the plan").click();
    await poll(() => texts(web.page.locator(".snippet-card.selected .card-title"))).toEqual(["Plan"]);
    expect(await searchInput().inputValue()).toBe("");
    expect(await web.page.locator(".snippet-list .snippet-item.selected .snippet-title").textContent()).toBe("Plan");
    const area = await web.page
      .locator(".content-panel-inner")
      .evaluate((element) => element.getBoundingClientRect().top);
    await poll(() =>
      card("Plan").evaluate((element, top) => Math.round(element.getBoundingClientRect().top - top), area),
    ).toBe(16);
  });
});

describe("conflict question", () => {
  it("keeps the local text or loads the disk version, as answered", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await web.page.route(`${web.server.origin}/e2e-app`, (route) =>
      route.fulfill({ contentType: "text/html", body: '<!DOCTYPE html><div id="app"></div>' }),
    );
    await web.page.goto(`${web.server.origin}/e2e-app`);
    await web.page.addScriptTag({ url: "/e2e-fixtures/fixtures.js" });
    await web.page.evaluate(() => {
      const { mount, App } = window.velumarkFixtures;
      mount(App, { target: document.getElementById("app") as HTMLElement });
    });
    await web.page.getByRole("button", { name: "Select Folder" }).click();
    await web.page.locator(".snippet-list .snippet-item", { hasText: "Park plan" }).dblclick();

    // What typing in the editor leaves in the stores.
    const typeInEditor = (text: string) =>
      web.page.evaluate((text) => {
        window.velumarkFixtures.state.editorContent.set(text);
        window.velumarkFixtures.state.isDirty.set(true);
      }, text);
    const editor = () =>
      web.page.evaluate(() => {
        const { get, state } = window.velumarkFixtures;
        return [get(state.editorContent), get(state.isDirty)];
      });
    const dialog = web.page.locator(".conflict-overlay .conflict-dialog");

    await poll(() =>
      web.page.evaluate(() => window.velumarkFixtures.get(window.velumarkFixtures.state.editingSnippetId)?.title),
    ).toBe("Park plan");
    await typeInEditor("my local text");
    await writeOutside(web.page, "2024-05-03 Park plan.md", "disk text one");
    await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await dialog.waitFor();
    expect(await dialog.locator("h3").textContent()).toBe("File Changed on Disk");
    expect(await dialog.locator(".filename").textContent()).toBe("2024-05-03 Park plan.md");
    expect(await dialog.locator(".message").textContent()).toBe(
      "This file was modified externally while you have unsaved changes. What would you like to do?",
    );
    await dialog.getByRole("button", { name: "Keep My Changes" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(await editor()).toEqual(["my local text", true]);

    await writeOutside(web.page, "2024-05-03 Park plan.md", "disk text two");
    await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await dialog.getByRole("button", { name: "Load Disk Version" }).click();
    await dialog.waitFor({ state: "detached" });
    expect(await editor()).toEqual(["disk text two", false]);
  });
});
