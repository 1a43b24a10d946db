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

describe("links between notes", () => {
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
