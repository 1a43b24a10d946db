import { beforeAll, describe, expect, it } from "vitest";
import { firstStart, openMainLayout, PICKER_SCRIPT, type Note } from "./notes_folder.ts";
import { cachedIndexFiles } from "./search_cache.ts";
import { heldStill } from "./held_still.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    /** File reads (`Blob.arrayBuffer()`, how the web backend reads): names in call order, the most under way at once, and a gate that holds them. */
    feedReads: { names: string[]; running: number; most: number; held: boolean; waiting: (() => void)[] };
  }
}

// Three notes a day, of one to five paragraphs, so cards differ in height; the newest links to a note far down.
const COUNT = 2400;
const FAR = 150;
const dateOf = (i: number) => new Date(Date.UTC(2019, 0, 1 + Math.floor(i / 3))).toISOString().slice(0, 10);
const titleOf = (i: number) => `${i % 400 === 7 ? "Common" : "Note"} ${String(i).padStart(4, "0")}`;
const nameOf = (i: number) => `${dateOf(i)} ${titleOf(i)}.md`;
const NOTES: Note[] = Array.from({ length: COUNT }, (_, i) => ({
  name: nameOf(i),
  text:
    i === COUNT - 1
      ? `[far away](${encodeURIComponent(nameOf(FAR))})`
      : Array.from(
          { length: 1 + (i % 5) },
          (_, line) => `Line ${line} of a common note ${String(i).padStart(4, "0")}`,
        ).join("\n\n"),
}));

// Counts reads and, while `held`, keeps each one waiting until released; runs before any page script.
const READS_SCRIPT = `
  window.feedReads = { names: [], running: 0, most: 0, held: localStorage.getItem("feed-reads-held") === "yes", waiting: [] };
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function () {
    const reads = window.feedReads;
    reads.names.push(this.name);
    reads.running += 1;
    reads.most = Math.max(reads.most, reads.running);
    try {
      if (reads.held) await new Promise((release) => reads.waiting.push(release));
      return await arrayBuffer.call(this);
    } finally {
      reads.running -= 1;
    }
  };
`;

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, READS_SCRIPT] });

beforeAll(async () => {
  await firstStart(web.page, web.server.origin, NOTES);
  await openMainLayout(web.page, web.server.origin);
  // The first start reads every note for the search index; the next start finds the index cached and reads only for the feed.
  await until(async () => (await cachedIndexFiles(web.page)) === COUNT);
  await web.page.reload();
  await web.page.locator(".snippet-card").first().waitFor();
}, 300_000);

// Before the tests: there is no `expect.poll` yet.
async function until(holds: () => Promise<boolean>): Promise<void> {
  const deadline = Date.now() + 150_000;
  while (!(await holds())) {
    if (Date.now() > deadline) throw new Error("the folder was never indexed");
    await new Promise((done) => setTimeout(done, 200));
  }
}

function poll<T>(read: () => Promise<T>, timeout = 30_000) {
  return expect.poll(read, { timeout });
}

const feed = () => web.page.locator(".content-panel-inner");
const card = (title: string) =>
  web.page.locator(".snippet-card").filter({ has: web.page.locator(".card-title", { hasText: title }) });

/** The cards that exist as elements, in order: title, whether a date header stands right above, and the top relative to the feed's top edge. */
function drawnCards(): Promise<{ title: string; header: boolean; top: number; loading: boolean }[]> {
  return feed().evaluate((area) => {
    const top = area.getBoundingClientRect().top;
    return [...area.querySelectorAll<HTMLElement>(".snippet-card")].map((element) => ({
      title: element.querySelector(".card-title")?.textContent ?? "",
      header: element.previousElementSibling?.classList.contains("date-header") ?? false,
      top: element.getBoundingClientRect().top - top,
      loading: element.querySelector(".loading") !== null,
    }));
  });
}

const settled = () =>
  web.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

describe("a feed of thousands of notes", () => {
  it("spans the whole feed with only the cards near the view as elements", async () => {
    const cards = await drawnCards();
    expect(cards[0]).toMatchObject({ title: titleOf(COUNT - 1), header: true });
    expect(cards.length).toBeLessThan(60);
    // Cards are at least as tall as their title row.
    expect(await feed().evaluate((area) => area.scrollHeight)).toBeGreaterThan(COUNT * 50);
  });

  it("reads every card that passes within 500 px of the view from top to bottom, never more than 3 at once", async () => {
    // Steps shorter than the view plus its two margins: every card passes within 500 px at some step.
    const passed = await feed().evaluate(async (area) => {
      const seen = new Set<string>();
      const frame = () => new Promise((done) => requestAnimationFrame(done));
      for (let top = 0; top < area.scrollHeight; top += 700) {
        area.scrollTo(0, top);
        await frame();
        await frame();
        const box = area.getBoundingClientRect();
        for (const element of area.querySelectorAll<HTMLElement>(".snippet-card")) {
          const card = element.getBoundingClientRect();
          if (card.top < box.bottom + 500 && card.bottom > box.top - 500) seen.add(element.dataset.snippetKey ?? "");
        }
      }
      return [...seen];
    });
    expect(passed.length).toBe(COUNT);
    const unread = async () => {
      const read = new Set(await web.page.evaluate(() => window.feedReads.names));
      return passed.filter((key) => !read.has(`${key.replace("|", " ")}.md`));
    };
    await poll(unread, 120_000).toEqual([]);
    expect(await web.page.evaluate(() => window.feedReads.most)).toBeLessThanOrEqual(3);
    const last = await drawnCards();
    expect(last.at(-1)?.title).toBe(titleOf(0));
  }, 180_000);

  it("keeps the card at the top of the view in place while cards above it load and grow", async () => {
    // A new page has read nothing yet; its reads wait until released.
    await web.page.evaluate(() => localStorage.setItem("feed-reads-held", "yes"));
    await web.page.reload();
    await web.page.locator(".snippet-card").first().waitFor();
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2 + 350));
    await poll(() => web.page.evaluate(() => window.feedReads.waiting.length)).toBe(3);
    await settled();
    const before = await drawnCards();
    const anchor = before.find((entry) => entry.top >= 0)!;
    const above = before.filter((entry) => entry.top < anchor.top);
    expect(above.length).toBeGreaterThan(0);
    expect(above.every((entry) => entry.loading)).toBe(true);

    await web.page.evaluate(() => {
      localStorage.removeItem("feed-reads-held");
      window.feedReads.held = false;
      for (const release of window.feedReads.waiting.splice(0)) release();
    });
    await poll(async () => (await drawnCards()).filter((entry) => entry.top < anchor.top && entry.loading).length).toBe(
      0,
    );
    await poll(() => web.page.evaluate(() => window.feedReads.running)).toBe(0);
    await settled();
    const after = await drawnCards();
    const grown = after.filter((entry) => above.some((was) => was.title === entry.title));
    expect(grown.length).toBeGreaterThan(0);
    expect(Math.abs(after.find((entry) => entry.title === anchor.title)!.top - anchor.top)).toBeLessThan(1);
  });

  it("scrolls a far note's card, loaded, to 16 px below the top when a link selects it", async () => {
    await feed().evaluate((area) => area.scrollTo(0, 0));
    await web.page.locator(".snippet-card .card-content a", { hasText: "far away" }).click();
    // Scroll positions are whole pixels: the card rests within a pixel of its place.
    const offBy = async () =>
      Math.abs(((await drawnCards()).find((entry) => entry.title === titleOf(FAR))?.top ?? Infinity) - 16);
    await poll(offBy).toBeLessThan(1);
    expect(await card(titleOf(FAR)).getAttribute("class")).toContain("selected");
    expect(await card(titleOf(FAR)).locator(".loading").count()).toBe(0);
    await settled();
    expect(await offBy()).toBeLessThan(1);
  });

  it("shows a search with thousands of hits from its first cards, with a header wherever the date changes", async () => {
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 3));
    await web.page.locator(".search-box input").fill("common");
    await feed().evaluate((area) => area.scrollTo(0, 0));
    // Titles that hold the word rank first, newest first among equals.
    const titled = Array.from({ length: COUNT }, (_, i) => COUNT - 1 - i).filter((i) =>
      titleOf(i).startsWith("Common"),
    );
    await poll(async () => (await drawnCards()).slice(0, titled.length).map((entry) => entry.title)).toEqual(
      titled.map(titleOf),
    );
    const cards = await drawnCards();
    expect(cards[0]!.top).toBeLessThan(60);
    expect(cards.length).toBeLessThan(60);
    const dateOfTitle = (title: string) => dateOf(Number(title.split(" ")[1]));
    expect(cards.map((entry) => entry.header)).toEqual(
      cards.map((entry, at) => at === 0 || dateOfTitle(entry.title) !== dateOfTitle(cards[at - 1]!.title)),
    );
    expect(await feed().evaluate((area) => area.scrollHeight)).toBeGreaterThan((COUNT - 1) * 50);
  });
});

const scrollEnded = () => heldStill(feed());

/** How far this browser's PageDown moves a plain scroll area as tall as the feed: one page. */
async function pageStep(): Promise<number> {
  await feed().evaluate((area) => {
    const probe = document.createElement("div");
    probe.className = "page-probe";
    probe.style.cssText = `position: fixed; inset: 0 auto auto 0; width: 300px; height: ${area.clientHeight}px; overflow-y: auto`;
    const content = document.createElement("div");
    content.tabIndex = -1;
    content.style.height = "100000px";
    probe.append(content);
    document.body.append(probe);
    content.focus();
  });
  await web.page.keyboard.press("PageDown");
  const probe = web.page.locator(".page-probe");
  await poll(() => probe.evaluate((element) => element.scrollTop)).toBeGreaterThan(0);
  return probe.evaluate(async (element) => {
    for (let still = 0, last = NaN; still < 10;) {
      await new Promise((done) => requestAnimationFrame(done));
      still = element.scrollTop === last ? still + 1 : 0;
      last = element.scrollTop;
    }
    const step = element.scrollTop;
    element.remove();
    return step;
  });
}

/** Where the focus is: the title of its card and the control's title, or what else holds it. */
const focused = () =>
  web.page.evaluate(() => {
    const active = document.activeElement;
    const inCard = active?.closest(".snippet-card");
    if (!inCard) return active?.className ?? "";
    const what =
      active === inCard ? "card" : active?.classList.contains("card-title") ? "title" : active?.getAttribute("title");
    return `${inCard.querySelector(".card-title")?.textContent}: ${what}`;
  });

/** Waits until the drawn cards within 500 px of the view have their text. */
const viewLoaded = () =>
  web.page.waitForFunction(
    () => {
      const area = document.querySelector(".content-panel-inner")!;
      const box = area.getBoundingClientRect();
      return [...area.querySelectorAll(".snippet-card")].every((element) => {
        const card = element.getBoundingClientRect();
        return card.bottom <= box.top - 500 || card.top >= box.bottom + 500 || !element.querySelector(".loading");
      });
    },
    undefined,
    { timeout: 30_000 },
  );

describe("keys in a long feed", () => {
  let firstTop = 0;

  beforeAll(async () => {
    // A new page has measured no card yet.
    await web.page.locator(".search-box input").fill("");
    await web.page.reload();
    await web.page.locator(".snippet-card").first().waitFor();
    await viewLoaded();
    firstTop = (await drawnCards())[0]!.top;
  });

  it("moves one page for every PageDown, on past the cards drawn when its focused control was reached", async () => {
    const step = await pageStep();
    await web.page.locator(".divider").focus();
    await web.page.keyboard.press("Tab");
    expect(await focused()).toBe(`${titleOf(COUNT - 1)}: title`);
    for (let press = 0; press < 10; press++) {
      await viewLoaded();
      // A card about a page down, which stays drawn after the step.
      const marker = (await drawnCards()).find((entry) => entry.top >= step - 300)!;
      await web.page.keyboard.press("PageDown");
      await scrollEnded();
      const now = (await drawnCards()).find((entry) => entry.title === marker.title);
      expect([press, now && marker.top - now.top]).toEqual([press, expect.closeTo(step, 0)]);
    }
    expect(await focused()).toBe(`${titleOf(COUNT - 1)}: title`);
  });

  it("goes to the very end of the feed by End and to its very top by Home", async () => {
    // The last cards read once, so that no text arriving after the key moves the end away.
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight));
    await scrollEnded();
    await viewLoaded();
    await feed().evaluate((area) => area.scrollTo(0, 0));
    await scrollEnded();
    await web.page.keyboard.press("End");
    await scrollEnded();
    const atEnd = await feed().evaluate((area) => {
      const entries = area.querySelectorAll(".feed-entry");
      return {
        title: entries[entries.length - 1]?.querySelector(".card-title")?.textContent,
        below:
          area.getBoundingClientRect().bottom -
          (entries[entries.length - 1]?.getBoundingClientRect().bottom ?? 0) -
          parseFloat(getComputedStyle(area).paddingBottom),
        rangeLeft: area.scrollHeight - area.clientHeight - area.scrollTop,
      };
    });
    // Spacers are fractional, scroll positions whole pixels.
    expect([atEnd.title, Math.abs(atEnd.below) <= 1, Math.abs(atEnd.rangeLeft) <= 1]).toEqual([titleOf(0), true, true]);

    await web.page.keyboard.press("Home");
    await scrollEnded();
    expect(await feed().evaluate((area) => area.scrollTop)).toBe(0);
    expect((await drawnCards())[0]).toMatchObject({ title: titleOf(COUNT - 1), top: expect.closeTo(firstTop, 0) });
    expect(await focused()).toBe(`${titleOf(COUNT - 1)}: title`);
  });

  it("enters the feed by Tab at its first card and by Shift+Tab at its last, wherever it is scrolled", async () => {
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    await scrollEnded();
    await web.page.locator(".divider").focus();
    await web.page.keyboard.press("Tab");
    expect(await focused()).toBe(`${titleOf(COUNT - 1)}: title`);

    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    await scrollEnded();
    await web.page.locator(".fab").focus();
    await web.page.keyboard.press("Shift+Tab");
    expect(await focused()).toBe(`${titleOf(0)}: More options`);
  });

  it("moves Tab on from a card scrolled far from its focused control to the next card", async () => {
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 3));
    await scrollEnded();
    await viewLoaded();
    const [next, after] = (await drawnCards()).filter((entry) => entry.top > 0);
    await card(next!.title).getByTitle("More options").focus();
    await feed().evaluate((area) => area.scrollBy(0, 5000));
    await scrollEnded();
    await web.page.keyboard.press("Tab");
    expect(await focused()).toBe(`${after!.title}: title`);
    await web.page.keyboard.press("Shift+Tab");
    await web.page.keyboard.press("Shift+Tab");
    expect(await focused()).toBe(`${next!.title}: Edit`);
  });
});
