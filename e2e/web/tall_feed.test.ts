import { beforeAll, describe, expect, it } from "vitest";
import { firstStart, openMainLayout, PICKER_SCRIPT, type Note } from "./notes_folder.ts";
import { heldStill } from "./held_still.ts";
import { startWebSuite } from "./web_suite.ts";

// A feed taller than the 33.5 million px a browser can lay out: 360 cards of 8,000 paragraphs each.
const COUNT = 360;
const titleOf = (i: number) => `Tall ${String(i).padStart(3, "0")}`;
const NOTES: Note[] = Array.from({ length: COUNT }, (_, i) => ({
  name: `${new Date(Date.UTC(2020, 0, 1 + i)).toISOString().slice(0, 10)} ${titleOf(i)}.md`,
  text: ".\n\n".repeat(8000),
}));

const web = startWebSuite({ initScripts: [PICKER_SCRIPT] });

beforeAll(async () => {
  await firstStart(web.page, web.server.origin, NOTES);
  await openMainLayout(web.page, web.server.origin);
}, 300_000);

const feed = () => web.page.locator(".content-panel-inner");
const settled = () =>
  web.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/** The drawn cards' titles and tops relative to the feed's top edge, and the feed's bottom edge likewise. */
function drawn(): Promise<{ cards: { title: string; top: number; bottom: number }[]; viewBottom: number }> {
  return feed().evaluate((area) => {
    const box = area.getBoundingClientRect();
    const cards = [...area.querySelectorAll<HTMLElement>(".snippet-card")].map((element) => {
      const card = element.getBoundingClientRect();
      return {
        title: element.querySelector(".card-title")?.textContent ?? "",
        top: card.top - box.top,
        bottom: card.bottom - box.top,
      };
    });
    return { cards, viewBottom: box.height };
  });
}

describe("a feed taller than a browser can lay out", () => {
  it("shows its last card after one jump to the end of the scroll range", async () => {
    await expect.poll(async () => (await drawn()).cards.length, { timeout: 60_000 }).toBeGreaterThan(0);
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight));
    await expect.poll(async () => (await drawn()).cards.at(-1)?.title, { timeout: 30_000 }).toBe(titleOf(0));
    await expect
      .poll(() => feed().evaluate((area) => area.querySelectorAll(".loading").length), { timeout: 30_000 })
      .toBe(0);
    const { cards, viewBottom } = await drawn();
    expect(cards.some((card) => card.top < viewBottom && card.bottom > 0)).toBe(true);
    expect(await feed().evaluate((area) => area.scrollHeight)).toBeLessThan(33_000_000);
  });

  it("scrolls px for px through a card in the middle of the feed", async () => {
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    // The jump is taken in at the next frames: until then the cards drawn are the old ones, all loaded.
    const coveringTop = async () => {
      await settled();
      const loading = await feed().evaluate((area) => area.querySelectorAll(".loading").length);
      return loading > 0 ? undefined : (await drawn()).cards.find((card) => card.top <= 0 && card.bottom > 0);
    };
    await expect.poll(coveringTop, { timeout: 30_000 }).toBeDefined();
    const atTop = (await coveringTop())!;
    for (let step = 0; step < 10; step++) {
      await feed().evaluate((area) => area.scrollBy(0, 100));
      await settled();
    }
    const after = (await drawn()).cards.find((card) => card.title === atTop.title);
    expect(after?.top).toBeCloseTo(atTop.top - 1000, 0);
  });
});

describe("keys in a feed taller than a browser can lay out", () => {
  const scrollEnded = () => heldStill(feed());

  it("goes to the very end by End and to the very top by Home from a card in the middle", async () => {
    await feed().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    await scrollEnded();
    // The click selects the card, which scrolls its top into view first.
    await web.page.locator(".snippet-card .card-title").first().click();
    await scrollEnded();
    await web.page.keyboard.press("End");
    await scrollEnded();
    const { cards, viewBottom } = await drawn();
    const rangeLeft = await feed().evaluate((area) => area.scrollHeight - area.clientHeight - area.scrollTop);
    // Spacers are fractional, scroll positions whole pixels.
    expect([cards.at(-1)?.title, cards.at(-1)!.bottom < viewBottom, Math.abs(rangeLeft) <= 1]).toEqual([
      titleOf(0),
      true,
      true,
    ]);

    await web.page.keyboard.press("Home");
    await scrollEnded();
    expect(await feed().evaluate((area) => area.scrollTop)).toBe(0);
    expect((await drawn()).cards[0]?.title).toBe(titleOf(COUNT - 1));
  });
});
