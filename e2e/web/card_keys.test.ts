import { describe, expect, it } from "vitest";
import { AXE_SCRIPT } from "./axe_check.ts";
import { firstStart, openMainLayout, PICKER_SCRIPT } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, AXE_SCRIPT] });

// One note per day, so the feed's order is certain: Meeting notes, Budget, Trip.
const NOTES = [
  { name: "2024-05-01 Trip.md", text: "The trip" },
  { name: "2024-05-02 Budget.md", text: "Numbers, see [the sheet](https://example.org/sheet)" },
  { name: "2024-05-03 Meeting notes.md", text: "# Meeting notes\n\n- [x] agenda sent\n- [ ] review the **roadmap**" },
];
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const press = (...keys: string[]) =>
  keys.reduce((done, key) => done.then(() => web.page.keyboard.press(key)), Promise.resolve());
// What has the focus, as a screen reader names it: its role (or tag) and its label, or its text.
const focused = () =>
  web.page.evaluate(() => {
    const active = document.activeElement;
    if (!(active instanceof HTMLElement) || active === document.body) return "body";
    const name = active.getAttribute("aria-label") ?? active.textContent?.trim() ?? "";
    return `${active.getAttribute("role") ?? active.localName}: ${name}`;
  });
const card = (title: string) => web.page.getByRole("article", { name: title, exact: true });
const moreOptions = (title: string) => web.page.getByRole("button", { name: `More options for ${title}`, exact: true });
const menu = () => web.page.getByRole("menu", { name: "2024-05-03 Meeting notes.md" });
const selectedKeys = () =>
  web.page
    .locator(".snippet-card.selected[aria-current='true']")
    .evaluateAll((cards) => cards.map((element) => (element as HTMLElement).dataset.snippetKey));

describe("the feed's cards, for a screen reader and the keys", () => {
  it("are articles named by their titles, with headings in order and the task boxes named by their items", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    await poll(() => web.page.locator(".card-content:not(:has(.loading))").count()).toBe(NOTES.length);
    for (const title of ["Meeting notes", "Budget", "Trip"]) {
      expect(await card(title).getByRole("heading", { level: 2, name: title, exact: true }).count(), title).toBe(1);
      expect(await card(title).getByRole("button", { name: title, exact: true }).count(), title).toBe(1);
    }
    const boxes = card("Meeting notes").getByRole("checkbox");
    expect(
      await boxes.evaluateAll((inputs) =>
        inputs.map((input) => [input.getAttribute("aria-label"), (input as HTMLInputElement).checked]),
      ),
    ).toEqual([
      ["agenda sent", true],
      ["review the roadmap", false],
    ]);
    // The note's own h1 comes before the next card's title.
    const order = await web.page.evaluate(async () => {
      const results = await window.axe.run(document, { runOnly: ["heading-order"] });
      return [results.passes.length, results.violations.flatMap((rule) => rule.nodes.map((node) => node.html))];
    });
    expect(order).toEqual([1, []]);
  });

  it("take the focus on the title, then Edit and More options, named with the note; Enter or Space on a title selects", async () => {
    await web.page.locator(".content-panel-inner").focus();
    await press("Tab");
    expect(await focused()).toBe("button: Meeting notes");
    await press("Enter");
    await poll(selectedKeys).toEqual(["2024-05-03|Meeting notes"]);
    expect(await web.page.locator(".snippet-item.selected").textContent()).toMatch(/^Meeting notes/);
    await press("Tab");
    expect(await focused()).toBe("button: Edit Meeting notes");
    expect(await web.page.locator(":focus").getAttribute("title")).toBe("Edit");
    await press("Tab");
    expect(await focused()).toBe("button: More options for Meeting notes");
    expect(await web.page.locator(":focus").getAttribute("title")).toBe("More options");
    // The task boxes are disabled: the next stop is the next card's title.
    await press("Tab");
    expect(await focused()).toBe("button: Budget");
    await press(" ");
    await poll(selectedKeys).toEqual(["2024-05-02|Budget"]);
    await press("Tab", "Tab", "Tab");
    expect(await focused()).toBe("a: the sheet");
  });

  it("open the card menu by Enter, Space or ArrowDown on More options, with the focus on its first item; Escape closes it", async () => {
    const button = moreOptions("Meeting notes");
    for (const key of ["Enter", " ", "ArrowDown"]) {
      await button.focus();
      await press(key);
      await menu().waitFor();
      expect([key, await focused()]).toEqual([key, "menuitem: Delete"]);
      expect(await button.getAttribute("aria-expanded")).toBe("true");
      // Its only item: every move stays on it.
      await press("ArrowDown", "ArrowUp", "End", "Home");
      expect(await focused()).toBe("menuitem: Delete");
      await press("Escape");
      expect(await menu().count()).toBe(0);
      expect(await focused()).toBe("button: More options for Meeting notes");
      expect(await button.getAttribute("aria-expanded")).toBe("false");
    }
    // Opened by the pointer, the menu leaves the focus on its button until ArrowDown takes it in.
    await button.click();
    await menu().waitFor();
    expect(await focused()).toBe("button: More options for Meeting notes");
    await press("ArrowDown");
    expect(await focused()).toBe("menuitem: Delete");
    await press("Escape");
  });

  it("close the card menu by Tab, going on from its button either way", async () => {
    for (const [key, next] of [
      ["Tab", "button: Budget"],
      ["Shift+Tab", "button: Edit Meeting notes"],
    ]) {
      await moreOptions("Meeting notes").focus();
      await press("Enter");
      await menu().waitFor();
      await press(key as string);
      expect(await menu().count()).toBe(0);
      expect(await focused()).toBe(next);
    }
  });

  it("close the card menu on Escape while the editor is open, which stays open until the next Escape", async () => {
    await web.page.getByRole("button", { name: "Edit Trip", exact: true }).focus();
    await press("Enter");
    await web.page.locator(".floating-editor").waitFor();
    await moreOptions("Meeting notes").focus();
    await press("Enter");
    await menu().waitFor();
    await press("Escape");
    expect(await menu().count()).toBe(0);
    expect(await web.page.locator(".floating-editor").count()).toBe(1);
    expect(await focused()).toBe("button: More options for Meeting notes");
    await press("Escape");
    await web.page.locator(".floating-editor").waitFor({ state: "detached" });
  });

  it("ask for a deletion from the menu by the keys, and Cancel gives the focus back to More options", async () => {
    await moreOptions("Meeting notes").focus();
    await press("Enter", "Enter");
    await web.page.locator(".delete-dialog").waitFor();
    expect(await focused()).toBe("button: Cancel");
    await press("Enter");
    expect(await web.page.locator(".delete-dialog").count()).toBe(0);
    expect(await focused()).toBe("button: More options for Meeting notes");
    // Delete in the menu reaches the card too, as its click does.
    expect(await selectedKeys()).toEqual(["2024-05-03|Meeting notes"]);
  });
});
