import { describe, expect, it } from "vitest";
import { firstStart, openMainLayout, PICKER_SCRIPT, readNote, type Note } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

const PLAN_TEXT =
  "Before: [the retro](2026-12-30%20Sprint%20retro.md) and [again](<./2026-12-30 Sprint retro.md#actions>)";
const CARRIED = "Before: [the retro](2026-12-30%20Retro.md) and [again](<./2026-12-30 Retro.md#actions>)";
const NOTES: Note[] = [
  { name: "2026-12-30 Sprint retro.md", text: "Went well." },
  { name: "2026-12-01 Plan.md", text: PLAN_TEXT },
  { name: "2026-11-30 Draft.md", text: "Next: [the review](2026-12-31%20Review.md)" },
];

const web = startWebSuite({ initScripts: [PICKER_SCRIPT] });

const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const editor = () => web.page.locator(".floating-editor");
const documentText = () =>
  editor()
    .locator(".cm-line")
    .evaluateAll((lines) => lines.map((line) => line.textContent ?? "").join("\n"));
const listItem = (title: string) => web.page.locator(".snippet-list .snippet-item", { hasText: title });

const LINKABLE: Note[] = [
  { name: "2026-11-30 Draft.md", text: "Next:" },
  { name: "2026-12-01 Plan.md", text: "Plan it." },
  { name: "2026-12-20 Retro [old] (v2).md", text: "Old retro." },
  { name: "2026-12-30 Sprint retro.md", text: "Went well." },
];
const offers = () =>
  web.page
    .locator(".cm-tooltip-autocomplete li")
    .evaluateAll((items) =>
      items.map((item) => [
        item.querySelector(".cm-completionLabel")?.textContent,
        item.querySelector(".cm-completionDetail")?.textContent,
      ]),
    );

/** Opens the note in the editor with the caret at the end of its text. */
async function editAtEnd(title: string): Promise<void> {
  await listItem(title).dblclick();
  await poll(() => editor().locator(".title-input").inputValue()).toBe(title);
  await editor().locator(".cm-content").click();
  await web.page.keyboard.press("Control+End");
}

/** Waits for the offers; the list takes no key in its first moments, so a key typed on as it opens stays text. */
async function offersShow(expected: (string | undefined)[][]): Promise<void> {
  await poll(offers).toEqual(expected);
  await web.page.waitForTimeout(100);
}

describe("links between notes", () => {
  it('are offered after "[[", newest first with their dates, and the chosen one is written as a link that leads to it', async () => {
    await firstStart(web.page, web.server.origin, LINKABLE);
    await openMainLayout(web.page, web.server.origin);
    await editAtEnd("Draft");
    await web.page.keyboard.type(" [[");
    // The note being edited is not offered.
    await offersShow([
      ["Sprint retro", "2026-12-30"],
      ["Retro [old] (v2)", "2026-12-20"],
      ["Plan", "2026-12-01"],
    ]);
    await web.page.keyboard.type("ret");
    await offersShow([
      ["Sprint retro", "2026-12-30"],
      ["Retro [old] (v2)", "2026-12-20"],
    ]);
    await web.page.keyboard.press("ArrowDown");
    await web.page.keyboard.press("Enter");
    const linked = "Next: [Retro \\[old\\] (v2)](2026-12-20%20Retro%20%5Bold%5D%20(v2).md)";
    await poll(documentText).toBe(linked);
    await expect(offers()).resolves.toEqual([]);
    await web.page.keyboard.press("Escape");
    await poll(() => readNote(web.page, "2026-11-30 Draft.md")).toBe(linked);
    await web.page
      .locator(".snippet-card", { hasText: "Next:" })
      .getByRole("link", { name: "Retro [old] (v2)" })
      .click();
    await poll(() => web.page.locator(".snippet-card.selected .card-title").textContent()).toBe("Retro [old] (v2)");
  });

  it("keep the editor's keys: Escape closes only the offers, Tab chooses, and text that matches nothing stays", async () => {
    await firstStart(web.page, web.server.origin, LINKABLE);
    await openMainLayout(web.page, web.server.origin);
    await editAtEnd("Draft");
    await web.page.keyboard.type(" [[pl");
    await offersShow([["Plan", "2026-12-01"]]);
    await web.page.keyboard.press("Escape");
    await poll(offers).toEqual([]);
    expect(await documentText()).toBe("Next: [[pl");
    expect(await editor().count()).toBe(1);
    await web.page.keyboard.type("a");
    await offersShow([["Plan", "2026-12-01"]]);
    await web.page.keyboard.press("Tab");
    await poll(documentText).toBe("Next: [Plan](2026-12-01%20Plan.md)");
    // Nothing matches: no offers, and Enter and Escape do what they do without them.
    await web.page.keyboard.type(" [[zz");
    await web.page.keyboard.press("Enter");
    await poll(documentText).toBe("Next: [Plan](2026-12-01%20Plan.md) [[zz\n");
    expect(await offers()).toEqual([]);
    await web.page.keyboard.press("Escape");
    await poll(() => editor().count()).toBe(0);
    await poll(() => readNote(web.page, "2026-11-30 Draft.md")).toBe("Next: [Plan](2026-12-01%20Plan.md) [[zz\n");
  });

  it("follow a rename of their target into the linking note open in the editor and on disk", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    await listItem("Sprint retro").dblclick();
    await editor().locator(".title-input").fill("Retro");
    // Leaving for the linking note commits the title while the editor opens on it.
    await listItem("Plan").dblclick();
    await poll(() => editor().locator(".title-input").inputValue()).toBe("Plan");
    await poll(documentText).toBe(CARRIED);
    await poll(() => readNote(web.page, "2026-12-01 Plan.md")).toBe(CARRIED);
    await expect(editor().locator(".dirty-indicator").count()).resolves.toBe(0);
    // The carried link still leads to its note.
    await web.page.keyboard.press("Escape");
    await web.page.locator(".snippet-card", { hasText: "Before" }).getByRole("link", { name: "the retro" }).click();
    await poll(() => web.page.locator(".snippet-card.selected .card-title").textContent()).toBe("Retro");
  });

  it("list the notes linking to a note under Linked from in its card menu, by the keys, choosing one selects it", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    const focused = () => web.page.evaluate(() => document.activeElement?.textContent?.trim() ?? "");
    await web.page.getByRole("button", { name: "More options for Sprint retro", exact: true }).focus();
    await web.page.keyboard.press("Enter");
    const menu = web.page.getByRole("menu", { name: "2026-12-30 Sprint retro.md" });
    const linkedFrom = menu.getByRole("group", { name: "Linked from" });
    await poll(() => linkedFrom.getByRole("menuitem").allTextContents()).toEqual(["Plan 2026-12-01"]);
    await web.page.keyboard.press("ArrowDown");
    expect(await focused()).toMatch(/^Plan\s+2026-12-01$/);
    await web.page.keyboard.press("Enter");
    await poll(() => web.page.locator(".snippet-card.selected .card-title").textContent()).toBe("Plan");
    expect(await menu.count()).toBe(0);
    // A note nobody links to has no such group.
    await web.page.getByRole("button", { name: "More options for Plan", exact: true }).click();
    await web.page.getByRole("menu", { name: "2026-12-01 Plan.md" }).waitFor();
    expect(await web.page.getByRole("group", { name: "Linked from" }).count()).toBe(0);
  });

  it("show a link to a note the folder does not hold as dead: dimmed, saying so on hover and on a click", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    const dead = web.page.locator(".snippet-card", { hasText: "Next:" }).getByRole("link", { name: "the review" });
    await poll(() => dead.getAttribute("class")).toBe("dead-link");
    expect(await dead.getAttribute("title")).toBe('No note named "2026-12-31 Review.md"');
    expect(await dead.evaluate((link) => getComputedStyle(link).opacity)).toBe("0.5");
    await listItem("Plan").click();
    await dead.click();
    await poll(() => web.page.locator(".link-notice").textContent()).toContain('No note named "2026-12-31 Review.md"');
    expect(await web.page.locator(".snippet-card.selected .card-title").textContent()).toBe("Plan");
    expect(new URL(web.page.url()).pathname).toBe("/app/");
    // A live link is drawn as any other.
    const live = web.page.locator(".snippet-card", { hasText: "Before" }).getByRole("link", { name: "the retro" });
    expect(await live.getAttribute("class")).toBeNull();
  });
});
