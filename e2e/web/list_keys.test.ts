import { beforeAll, describe, expect, it } from "vitest";
import { formatDateHeader } from "../../ui/format_date_header.ts";
import { firstStart, openMainLayout, PICKER_SCRIPT, writeOutside, type Note } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

// Far more rows than the list draws, two a day; the list runs from the newest note (the last) to the first.
const COUNT = 400;
const MARKED = [390, 388];
const dateOf = (i: number) => new Date(Date.UTC(2022, 0, 1 + Math.floor(i / 2))).toISOString().slice(0, 10);
const titleOf = (i: number) => `Note ${String(i).padStart(4, "0")}`;
const nameOf = (i: number) => `${dateOf(i)} ${titleOf(i)}.md`;
const NOTES: Note[] = Array.from({ length: COUNT }, (_, i) => ({
  name: nameOf(i),
  text: MARKED.includes(i) ? "A kiwi grows here" : `Body of ${titleOf(i)}`,
}));
// Row n of the list, counted from the top.
const noteAt = (row: number) => COUNT - 1 - row;

const web = startWebSuite({ initScripts: [PICKER_SCRIPT] });
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 30_000 });
const list = () => web.page.getByRole("listbox", { name: "Notes" });
const press = (...keys: string[]) =>
  keys.reduce((done, key) => done.then(() => web.page.keyboard.press(key)), Promise.resolve());

/** The focused element as the list knows it: a row's title, "list", or the class of anything else ("body" for the page). */
const focused = () =>
  web.page.evaluate(() => {
    const active = document.activeElement;
    if (active === null || active === document.body) return "body";
    if (active.matches(".snippet-item")) return active.querySelector(".snippet-title")?.textContent ?? "";
    return active.matches(".snippet-list") ? "list" : (active.classList[0] ?? active.tagName);
  });

/** The drawn rows that claim to be selected, those Tab stops at, and the rows drawn at all. */
const rowStates = () =>
  web.page.locator(".snippet-list").evaluate((area) => {
    const rows = [...area.querySelectorAll<HTMLElement>('[role="option"]')];
    const title = (row: Element) => row.querySelector(".snippet-title")?.textContent ?? "";
    return {
      selected: rows.filter((row) => row.getAttribute("aria-selected") === "true").map(title),
      unselected: rows.filter((row) => row.getAttribute("aria-selected") === "false").length,
      tabStops: rows.filter((row) => row.tabIndex === 0).map(title),
      drawn: rows.length,
    };
  });

/** The selected card's title, once the feed has brought it into view. */
const cardInView = () =>
  web.page.locator(".content-panel-inner").evaluate((feed) => {
    const card = feed.querySelector(".snippet-card.selected");
    if (card === null) return null;
    const view = feed.getBoundingClientRect();
    const box = card.getBoundingClientRect();
    return box.top >= view.top - 1 && box.top < view.bottom ? card.querySelector(".card-title")?.textContent : null;
  });

/** Whether the focused row lies wholly inside the list's view. */
const focusedRowInView = () =>
  web.page.locator(".snippet-list").evaluate((area) => {
    const row = document.activeElement;
    if (!row || !area.contains(row)) return false;
    const view = area.getBoundingClientRect();
    const box = row.getBoundingClientRect();
    return box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5;
  });

beforeAll(async () => {
  await firstStart(web.page, web.server.origin, NOTES);
  await openMainLayout(web.page, web.server.origin);
  await web.page.locator(".snippet-list .snippet-item").first().waitFor();
});

describe("the note list, by keys and to a screen reader", () => {
  it("is a list box of the notes, each named by title, time and day, knowing the whole count", async () => {
    const first = list().getByRole("option").first();
    expect(await first.getAttribute("aria-label")).toMatch(
      new RegExp(`^${titleOf(noteAt(0))}, \\d\\d:\\d\\d.*, ${formatDateHeader(dateOf(noteAt(0)))}$`),
    );
    expect(await first.getAttribute("aria-setsize")).toBe(String(COUNT));
    expect(await first.getAttribute("aria-posinset")).toBe("1");
    // The date dividers are only drawn near the view; the rows carry the day instead.
    expect(await web.page.locator(".date-divider").first().getAttribute("aria-hidden")).toBe("true");
    const states = await rowStates();
    expect(states.drawn).toBeLessThan(COUNT);
    expect(states).toMatchObject({ selected: [], unselected: states.drawn, tabStops: [titleOf(noteAt(0))] });
  });

  it("moves the selection and the focus by the arrows, Home and End, and the feed follows", async () => {
    await web.page.locator(".search-box input").focus();
    await press("Tab");
    expect(await focused()).toBe(titleOf(noteAt(0)));

    await press("ArrowDown", "ArrowDown");
    expect(await focused()).toBe(titleOf(noteAt(2)));
    expect(await rowStates()).toMatchObject({ selected: [titleOf(noteAt(2))], tabStops: [titleOf(noteAt(2))] });
    await poll(cardInView).toBe(titleOf(noteAt(2)));
    await press("ArrowUp");
    expect(await focused()).toBe(titleOf(noteAt(1)));
    await poll(cardInView).toBe(titleOf(noteAt(1)));

    // The last row is far beyond the rows drawn.
    await press("End");
    expect(await focused()).toBe(titleOf(noteAt(COUNT - 1)));
    expect(await web.page.evaluate(() => document.activeElement?.getAttribute("aria-posinset"))).toBe(String(COUNT));
    expect((await rowStates()).selected).toEqual([titleOf(noteAt(COUNT - 1))]);
    await poll(focusedRowInView).toBe(true);
    await poll(cardInView).toBe(titleOf(noteAt(COUNT - 1)));
    await press("ArrowDown");
    expect(await focused()).toBe(titleOf(noteAt(COUNT - 1)));
    await press("ArrowUp");
    expect(await focused()).toBe(titleOf(noteAt(COUNT - 2)));

    await press("Home");
    expect(await focused()).toBe(titleOf(noteAt(0)));
    await poll(focusedRowInView).toBe(true);
    await poll(cardInView).toBe(titleOf(noteAt(0)));
    await press("ArrowUp");
    expect(await focused()).toBe(titleOf(noteAt(0)));
  });

  it("is one stop for Tab, at the selected row, also when that row is scrolled far out of view", async () => {
    await press("End");
    await list().evaluate((area) => area.scrollTo(0, 0));
    await web.page.locator(".search-box input").focus();
    await press("Tab");
    expect(await focused()).toBe(titleOf(noteAt(COUNT - 1)));
    await press("Tab");
    expect(await focused()).toBe("divider");
    await press("Shift+Tab");
    expect(await focused()).toBe(titleOf(noteAt(COUNT - 1)));
    await press("Home", "Enter");
    await poll(() => web.page.locator(".floating-editor .title-input").inputValue()).toBe(titleOf(noteAt(0)));
    await press("Escape");
    await web.page.locator(".floating-editor").waitFor({ state: "detached" });
  });

  it("keeps the focus in the list when a search drops the focused row", async () => {
    await web.page.locator(".search-box input").fill("kiwi");
    await poll(() => list().getByRole("option").count()).toBe(MARKED.length);
    // Past the search box's clear button.
    await web.page.locator(".search-box input").focus();
    await press("Tab", "Tab");
    expect(await focused()).toBe(titleOf(MARKED[0]!));
    // Changed by another program: the search, run again, no longer finds the focused note.
    await writeOutside(web.page, nameOf(MARKED[0]!), "Nothing to find");
    await web.page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await poll(() => list().getByRole("option").count()).toBe(1);
    await poll(focused).toBe(titleOf(MARKED[1]!));
  });
});
