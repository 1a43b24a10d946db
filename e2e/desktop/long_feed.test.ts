import { mkdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import type { TestHome } from "./test_home.ts";

// Three notes a day, of one to five paragraphs, so cards differ in height; the newest links to a note far down.
const COUNT = 2000;
const FAR = 120;
const dateOf = (i: number) => new Date(Date.UTC(2019, 0, 1 + Math.floor(i / 3))).toISOString().slice(0, 10);
const titleOf = (i: number) => `${i % 400 === 7 ? "Common" : "Note"} ${String(i).padStart(4, "0")}`;
const nameOf = (i: number) => `${dateOf(i)} ${titleOf(i)}.md`;
const textOf = (i: number) =>
  i === COUNT - 1
    ? `[far away](${encodeURIComponent(nameOf(FAR))})`
    : Array.from(
        { length: 1 + (i % 5) },
        (_, line) => `Line ${line} of a common note ${String(i).padStart(4, "0")}`,
      ).join("\n\n");

type Drawn = { title: string; header: boolean; top: number; loading: boolean }[];

/** Page script: the cards that exist as elements, in order, with their tops relative to the feed's top edge. */
const DRAWN_CARDS = `
  const area = document.querySelector(".content-panel-inner");
  const top = area.getBoundingClientRect().top;
  return [...area.querySelectorAll(".snippet-card")].map((element) => ({
    title: element.querySelector(".card-title").textContent,
    header: element.previousElementSibling?.classList.contains("date-header") ?? false,
    top: element.getBoundingClientRect().top - top,
    loading: element.querySelector(".loading") !== null,
  }));`;

/**
 * Page script: scrolls the feed from top to bottom in steps shorter than the view plus its two 500 px margins,
 * waits at each step until the cards in view have their text, and returns the titles of the cards seen with it.
 */
const WALK_DOWN = `
  const area = document.querySelector(".content-panel-inner");
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const deadline = Date.now() + 240000;
  const read = new Set();
  for (let top = 0; ; top += 700) {
    area.scrollTo(0, top);
    await frame();
    await frame();
    const view = area.getBoundingClientRect();
    const inView = () => [...area.querySelectorAll(".snippet-card")].filter((card) => {
      const box = card.getBoundingClientRect();
      return box.bottom > view.top && box.top < view.bottom;
    });
    while (inView().some((card) => card.querySelector(".loading"))) {
      if (Date.now() > deadline) return null;
      await new Promise((done) => setTimeout(done, 20));
    }
    for (const card of area.querySelectorAll(".snippet-card")) {
      if (!card.querySelector(".loading")) read.add(card.querySelector(".card-title").textContent);
    }
    if (top >= area.scrollHeight - area.clientHeight) break;
  }
  return [...read];`;

let home: TestHome;
let app: DrivenApp;

beforeAll(async () => {
  home = await makeHome();
  const folder = join(home.path, "Notes");
  await mkdir(folder);
  const first = 1_546_300_800;
  for (let start = 0; start < COUNT; start += 200) {
    await Promise.all(
      Array.from({ length: Math.min(200, COUNT - start) }, async (_, offset) => {
        const i = start + offset;
        const path = join(folder, nameOf(i));
        await writeFile(path, textOf(i));
        await utimes(path, first + i * 60, first + i * 60);
      }),
    );
  }
  await rememberLastFolder(home, folder, Date.now());
  app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  expect(
    await app.session.run(
      pageReaches(`document.querySelector(".snippet-card .card-content p, .snippet-card .card-content a")`),
    ),
  ).toBe(true);
}, 120_000);

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

const drawn = () => app.session.run<Drawn>(DRAWN_CARDS);

async function until<T>(read: () => Promise<T>, holds: (value: T) => boolean, timeoutMs = 30_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (holds(value) || Date.now() > deadline) return value;
    await new Promise((done) => setTimeout(done, 100));
  }
}

describe("a feed of thousands of notes in the desktop window", () => {
  it("spans the whole feed with only the cards near the view as elements", async () => {
    const cards = await drawn();
    expect(cards[0]).toMatchObject({ title: titleOf(COUNT - 1), header: true });
    expect(cards.length).toBeLessThan(60);
    expect(
      await app.session.run<number>(`return document.querySelector(".content-panel-inner").scrollHeight;`),
    ).toBeGreaterThan(COUNT * 50);
  });

  it("reads every card on the way from the top of the feed to its bottom", async () => {
    // Longer than a WebDriver script may take: the walk runs on its own and leaves its outcome in the page.
    await app.session.run(
      `window.__walk = undefined; (async () => { ${WALK_DOWN} })().then((read) => (window.__walk = { read }));`,
    );
    const outcome = await until(
      () => app.session.run<{ read: string[] | null } | null>(`return window.__walk ?? null;`),
      (done) => done !== null,
      270_000,
    );
    const read = outcome?.read;
    expect(read?.length).toBe(COUNT);
    expect((await drawn()).at(-1)?.title).toBe(titleOf(0));
  }, 300_000);

  it("scrolls a far note's card, with its text, to 16 px below the top when a link selects it", async () => {
    await app.session.run(`document.querySelector(".content-panel-inner").scrollTo(0, 0);`);
    expect(await app.session.run(pageReaches(`document.querySelector(".snippet-card .card-content a")`))).toBe(true);
    await app.session.click(".snippet-card .card-content a");
    const far = (cards: Drawn) => cards.find((card) => card.title === titleOf(FAR));
    // Scroll positions are whole pixels: the card rests within a pixel of its place.
    const cards = await until(drawn, (now) => Math.abs((far(now)?.top ?? Infinity) - 16) < 1);
    expect(Math.abs((far(cards)?.top ?? Infinity) - 16)).toBeLessThan(1);
    expect(far(cards)?.loading).toBe(false);
    expect(
      await app.session.run<string>(
        `return document.querySelector(".snippet-list .snippet-item.selected .snippet-title").textContent;`,
      ),
    ).toBe(titleOf(FAR));
  });

  it("shows a search with thousands of hits from its first cards and rows, with a header wherever the date changes", async () => {
    // The first start indexes every note; a search before the pass ends finds only part of them.
    const indexed = () =>
      app.session.run<boolean>(
        `return !document.querySelector(".search-box input").placeholder.startsWith("Indexing");`,
      );
    expect(await until(indexed, (done) => done, 180_000)).toBe(true);
    await app.session.run(`
      const input = document.querySelector(".search-box input");
      input.value = "common";
      input.dispatchEvent(new Event("input", { bubbles: true }));
      document.querySelector(".content-panel-inner").scrollTo(0, 0);
      document.querySelector(".snippet-list").scrollTo(0, 0);`);
    // Titles that hold the word rank first, newest first among equals.
    const titled = Array.from({ length: COUNT }, (_, i) => COUNT - 1 - i)
      .filter((i) => titleOf(i).startsWith("Common"))
      .map(titleOf);
    const cards = await until(drawn, (now) =>
      now.slice(0, titled.length).every((card, at) => card.title === titled[at]),
    );
    expect(cards.slice(0, titled.length).map((card) => card.title)).toEqual(titled);
    expect(cards.length).toBeLessThan(60);
    const dateOfTitle = (title: string) => dateOf(Number(title.split(" ")[1]));
    expect(cards.map((card) => card.header)).toEqual(
      cards.map((card, at) => at === 0 || dateOfTitle(card.title) !== dateOfTitle(cards[at - 1]!.title)),
    );
    const listed = () =>
      app.session.run<string[]>(
        `return [...document.querySelectorAll(".snippet-list .snippet-title")].map((row) => row.textContent);`,
      );
    const rows = await until(listed, (now) => now[0] === titled[0]);
    expect(rows.slice(0, titled.length)).toEqual(titled);
    expect(rows.length).toBeLessThan(300);
  }, 240_000);
});

/**
 * Page script: waits until the scroll area `args[0]` has left `args[1]` (a key press reaches the page a moment after
 * it is sent) and then held still for ten frames: a key's scroll is animated, and the feed settles after it.
 */
const SCROLL_ENDED = `
  const [selector, from] = args;
  const area = document.querySelector(selector);
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const deadline = Date.now() + 10000;
  while (area.scrollTop === from && Date.now() < deadline) await frame();
  for (let still = 0, last = NaN; still < 10; ) {
    await frame();
    still = area.scrollTop === last ? still + 1 : 0;
    last = area.scrollTop;
  }
  return area.scrollTop;`;

/** Page script: the title of the card holding the focus and the control's title, or the class of what else holds it. */
const FOCUSED = `
  const active = document.activeElement;
  const card = active?.closest(".snippet-card");
  if (card) {
    const what = active === card ? "card" : active.classList.contains("card-title") ? "title" : active.title;
    return card.querySelector(".card-title").textContent + ": " + what;
  }
  return active?.classList.contains("snippet-item") ? active.querySelector(".snippet-title").textContent : active?.className;`;

describe("keys in a feed of thousands of notes in the desktop window", () => {
  const feed = ".content-panel-inner";
  const scrollTop = (selector: string) =>
    app.session.run<number>(`return document.querySelector(arguments[0]).scrollTop;`, selector);
  // Real key presses, through the window system.
  async function press(keys: string, scrolled = feed): Promise<void> {
    const from = await scrollTop(scrolled);
    await pressKeys(home, await app.window(), keys);
    await app.session.run(SCROLL_ENDED, scrolled, from);
  }

  beforeAll(async () => {
    // A new start has measured no card yet, and holds no search.
    await app.quit();
    app = await launchDriven(home);
    await app.session.navigate("velumark://localhost/app/");
    expect(await app.session.run(pageReaches(`document.querySelector(".snippet-card .card-content p")`))).toBe(true);
  });

  it("moves one page for every PageDown on a clicked card, on past the cards drawn when it was clicked", async () => {
    // How far this engine's PageDown moves a plain scroll area as tall as the feed: one page.
    await app.session.run(`
      const probe = document.createElement("div");
      probe.className = "page-probe";
      probe.style.cssText = "position: fixed; inset: 0 auto auto 0; width: 300px; overflow-y: auto";
      probe.style.height = document.querySelector(".content-panel-inner").clientHeight + "px";
      const content = document.createElement("div");
      content.tabIndex = -1;
      content.style.height = "100000px";
      probe.append(content);
      document.body.append(probe);
      content.focus();`);
    await press("Next", ".page-probe");
    const step = await app.session.run<number>(
      `const probe = document.querySelector(".page-probe"); const step = probe.scrollTop; probe.remove(); return step;`,
    );
    expect(step).toBeGreaterThan(100);

    await app.session.click(".snippet-card .card-title");
    expect(await app.session.run(FOCUSED)).toBe(`${titleOf(COUNT - 1)}: title`);
    for (let count = 0; count < 8; count++) {
      const marker = (await drawn()).find((card) => card.top >= step - 300)!;
      await press("Next");
      const now = (await drawn()).find((card) => card.title === marker.title);
      expect([count, now && marker.top - now.top]).toEqual([count, expect.closeTo(step, 0)]);
    }
    expect(await app.session.run(FOCUSED)).toBe(`${titleOf(COUNT - 1)}: title`);
  });

  it("goes to the very end of the feed by End and to its very top by Home", async () => {
    // The last cards read once, so that no text arriving after the key moves the end away.
    await app.session.run(`
      const area = document.querySelector(".content-panel-inner");
      area.scrollTo(0, area.scrollHeight);
      const frame = () => new Promise((done) => requestAnimationFrame(done));
      for (let i = 0; i < 5; i++) await frame();
      area.scrollTo(0, area.scrollHeight);
      const view = area.getBoundingClientRect();
      const unread = () => [...area.querySelectorAll(".snippet-card")].some((card) => {
        const box = card.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom && card.querySelector(".loading");
      });
      while (unread()) await frame();
      area.scrollTo(0, 0);
      for (let i = 0; i < 5; i++) await frame();`);
    await press("End");
    const atEnd = await app.session.run<{ title: string; rangeLeft: number }>(`
      const area = document.querySelector(".content-panel-inner");
      const cards = area.querySelectorAll(".snippet-card");
      return {
        title: cards[cards.length - 1].querySelector(".card-title").textContent,
        rangeLeft: area.scrollHeight - area.clientHeight - area.scrollTop,
      };`);
    // Spacers are fractional, scroll positions whole pixels.
    expect([atEnd.title, Math.abs(atEnd.rangeLeft) <= 1]).toEqual([titleOf(0), true]);
    await press("Home");
    expect(await scrollTop(feed)).toBe(0);
    expect((await drawn())[0]?.title).toBe(titleOf(COUNT - 1));
  });

  it("enters the list at its one stop, the first row while none is selected, and the feed by Tab at its first entry", async () => {
    const focusAfter = async (selector: string, keys: string) => {
      await app.session.run(`document.querySelector(arguments[0]).focus();`, selector);
      await pressKeys(home, await app.window(), keys);
      // The key reaches the page a moment after it is sent; Tab may land on a drawn entry first and move on.
      await app.session.run(`await new Promise((done) => setTimeout(done, 300));`);
      return until(
        () => app.session.run<string>(FOCUSED),
        (now) => /^(Note|Common) \d{4}/.test(now),
      );
    };
    await app.session.run(`
      document.querySelector(".snippet-list").scrollTo(0, 30000);
      document.querySelector(".content-panel-inner").scrollTo(0, 30000);`);
    expect(await focusAfter(".search-box input", "Tab")).toBe(titleOf(COUNT - 1));
    expect(await focusAfter(".divider", "shift+Tab")).toBe(titleOf(COUNT - 1));
    expect(await focusAfter(".divider", "Tab")).toBe(`${titleOf(COUNT - 1)}: title`);
  });
});
