import { beforeAll, describe, expect, it } from "vitest";
import { formatDateHeader } from "../../ui/format_date_header.ts";
import { firstStart, openMainLayout, PICKER_SCRIPT, type Note } from "./notes_folder.ts";
import { heldStill } from "./held_still.ts";
import { startWebSuite } from "./web_suite.ts";

// Two notes a day; the later-written one of a day is newer, so the list runs from the last note to the first.
const COUNT = 2000;
const COMMON_TITLED = new Set([300, 1000, 1700]);
const FAR = 100;
const dateOf = (i: number) => new Date(Date.UTC(2021, 0, 1 + Math.floor(i / 2))).toISOString().slice(0, 10);
const titleOf = (i: number) => `${COMMON_TITLED.has(i) ? "Common" : "Note"} ${String(i).padStart(4, "0")}`;
const nameOf = (i: number) => `${dateOf(i)} ${titleOf(i)}.md`;
const NOTES: Note[] = Array.from({ length: COUNT }, (_, i) => ({
  name: nameOf(i),
  // Bodies of one length, so the word "common" scores alike in each; the newest only links to a note near the end of the list.
  text:
    i === COUNT - 1
      ? `[far away](${encodeURIComponent(nameOf(FAR))})`
      : `Body of note ${String(i).padStart(4, "0")} with a common word`,
}));
const DATE_ORDER = Array.from({ length: COUNT }, (_, i) => COUNT - 1 - i);
// Notes that hold the word in the title too come first, each group in the list's own order.
const COMMON_ORDER = [
  ...DATE_ORDER.filter((i) => COMMON_TITLED.has(i)),
  ...DATE_ORDER.filter((i) => !COMMON_TITLED.has(i) && i !== COUNT - 1),
];

/** The list's lines as the user reads them: a divider wherever the date changes, then the titles. */
function linesOf(order: number[]): string[] {
  return order.flatMap((i, at) => [
    ...(at === 0 || dateOf(i) !== dateOf(order[at - 1]!) ? [formatDateHeader(dateOf(i))] : []),
    titleOf(i),
  ]);
}

const web = startWebSuite({ initScripts: [PICKER_SCRIPT] });

beforeAll(async () => {
  await firstStart(web.page, web.server.origin, NOTES);
  await openMainLayout(web.page, web.server.origin);
});

const poll = <T>(read: () => Promise<T>, timeout = 30_000) => expect.poll(read, { timeout });
const list = () => web.page.locator(".snippet-list");

/** The list's lines that exist as elements, in order, with those that lie wholly inside the visible area. */
function drawn(): Promise<{ lines: string[]; visible: string[]; elements: number; rows: number }> {
  return list().evaluate((area) => {
    const box = area.getBoundingClientRect();
    const lines = [...area.querySelectorAll(".date-divider, .snippet-item")];
    const text = (line: Element) =>
      (line.classList.contains("date-divider") ? line : line.querySelector(".snippet-title"))?.textContent ?? "";
    const inside = (line: Element) =>
      line.getBoundingClientRect().top >= box.top - 0.5 && line.getBoundingClientRect().bottom <= box.bottom + 0.5;
    return {
      lines: lines.map(text),
      visible: lines.filter(inside).map(text),
      elements: area.querySelectorAll("*").length,
      rows: area.querySelectorAll(".snippet-item").length,
    };
  });
}

/** Checks that the drawn lines are one unbroken piece of `expected`, holding `visible`, and returns where it starts. */
async function expectPieceOf(expected: string[], visible: string[]): Promise<number> {
  const now = await drawn();
  const firstTitle = now.lines.findIndex((line) => !/^\d{4}-/.test(line));
  const start = expected.indexOf(now.lines[firstTitle]!) - firstTitle;
  expect(now.lines).toEqual(expected.slice(start, start + now.lines.length));
  expect(now.visible).toEqual(visible);
  // Rows near the view only: a few screens' worth, not thousands.
  expect(now.rows).toBeLessThan(150);
  expect(now.elements).toBeLessThan(500);
  return start;
}

describe("a list of thousands of notes", () => {
  it("draws the first rows at the top, the last ones at the end, and spans the whole list", async () => {
    const lines = linesOf(DATE_ORDER);
    await poll(async () => (await drawn()).visible.slice(0, 3)).toEqual(lines.slice(0, 3));
    const atTop = await drawn();
    expect(await expectPieceOf(lines, lines.slice(0, atTop.visible.length))).toBe(0);

    const height = await list().evaluate((area) => {
      const row = area.querySelector(".snippet-item")!.getBoundingClientRect().height;
      const divider = area.querySelector(".date-divider")!;
      const padding = parseFloat(getComputedStyle(area).paddingTop) + parseFloat(getComputedStyle(area).paddingBottom);
      return {
        scroll: area.scrollHeight,
        row,
        divider: divider.getBoundingClientRect().height + parseFloat(getComputedStyle(divider).marginTop),
        padding,
      };
    });
    const days = COUNT / 2;
    expect(Math.abs(height.scroll - (height.padding + COUNT * height.row + days * height.divider))).toBeLessThan(2);

    await list().evaluate((area) => area.scrollTo(0, area.scrollHeight));
    await poll(async () => (await drawn()).visible.at(-1)).toBe(lines.at(-1));
    const atEnd = await drawn();
    await expectPieceOf(lines, lines.slice(-atEnd.visible.length));
    // The last row ends where the scroll range does: the room below it is all spacer and padding, no gap.
    const gap = await list().evaluate(
      (area) =>
        area.getBoundingClientRect().bottom -
        [...area.querySelectorAll(".snippet-item")].at(-1)!.getBoundingClientRect().bottom,
    );
    expect(gap).toBeCloseTo(parseFloat(await list().evaluate((area) => getComputedStyle(area).paddingBottom)), 0);
  });

  it("brings the row of a far note into view when a link in the feed selects it", async () => {
    await list().evaluate((area) => area.scrollTo(0, 0));
    await web.page.locator(".snippet-card .card-content a", { hasText: "far away" }).click();
    await poll(() => web.page.locator(".snippet-list .snippet-item.selected .snippet-title").textContent()).toBe(
      titleOf(FAR),
    );
    const now = await drawn();
    expect(now.visible).toContain(titleOf(FAR));
    await expectPieceOf(linesOf(DATE_ORDER), now.visible);
  });

  it("shows a search with thousands of hits from its first rows, and only rows near the view", async () => {
    await list().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    // The first start reads every note for the search index, which takes a while on a small machine; until then the search finds fewer.
    const lines = linesOf(COMMON_ORDER);
    await poll(async () => {
      await web.page.locator(".search-box input").fill("common");
      await list().evaluate((area) => area.scrollTo(0, 0));
      return (await drawn()).visible.slice(0, 6);
    }, 150_000).toEqual(lines.slice(0, 6));
    const now = await drawn();
    expect(await expectPieceOf(lines, lines.slice(0, now.visible.length))).toBe(0);
    expect(await web.page.locator(".snippet-list .snippet-title mark").first().textContent()).toBe("Common");
  }, 180_000);
});

const scrollEnded = () => heldStill(list());

/** The title of the row that holds the focus, or the class of what else does. */
const focusedRow = () =>
  web.page.evaluate(() => {
    const active = document.activeElement;
    return active?.classList.contains("snippet-item")
      ? (active.querySelector(".snippet-title")?.textContent ?? "")
      : (active?.className ?? "");
  });

describe("keys in a long list", () => {
  it("enters the list by Tab and by Shift+Tab at the selected row, wherever it is scrolled", async () => {
    await web.page.locator(".search-box input").fill("");
    await list().evaluate((area) => area.scrollTo(0, 0));
    await scrollEnded();
    await web.page.locator(".search-box input").focus();
    await web.page.keyboard.press("Tab");
    expect(await focusedRow()).toBe(titleOf(FAR));

    await list().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    await scrollEnded();
    await web.page.locator(".divider").focus();
    await web.page.keyboard.press("Shift+Tab");
    expect(await focusedRow()).toBe(titleOf(FAR));
    await poll(async () => (await drawn()).visible).toContain(titleOf(FAR));
  });

  it("goes on scrolling by keys from a row reached by Tab once it left the drawn rows, and opens it by Enter", async () => {
    await list().evaluate((area) => area.scrollTo(0, 0));
    await scrollEnded();
    await web.page.locator(".search-box input").focus();
    await web.page.keyboard.press("Tab");
    await web.page.keyboard.press("Home");
    await scrollEnded();
    const tops: number[] = [];
    for (let press = 0; press < 8; press++) {
      await web.page.keyboard.press("PageDown");
      await scrollEnded();
      tops.push(await list().evaluate((area) => area.scrollTop));
    }
    // Each press a page further: no two alike, the same step each time.
    const steps = tops.map((top, at) => top - (tops[at - 1] ?? 0));
    expect(steps.every((step) => step > 100 && step === steps[0])).toBe(true);
    expect(await focusedRow()).toBe(titleOf(COUNT - 1));

    await web.page.keyboard.press("End");
    await scrollEnded();
    expect((await drawn()).visible.at(-1)).toBe(titleOf(0));
    await web.page.keyboard.press("Home");
    await scrollEnded();
    expect(await list().evaluate((area) => area.scrollTop)).toBe(0);

    await list().evaluate((area) => area.scrollTo(0, area.scrollHeight / 2));
    await scrollEnded();
    await web.page.keyboard.press("Enter");
    await poll(() => web.page.locator(".floating-editor .title-input").inputValue()).toBe(titleOf(COUNT - 1));
    await web.page.keyboard.press("Escape");
    await web.page.locator(".floating-editor").waitFor({ state: "detached" });
  });
});
