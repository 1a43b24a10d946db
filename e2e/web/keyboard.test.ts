import { describe, expect, it } from "vitest";
import { firstStart, folderNames, openMainLayout, PICKER_SCRIPT } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

const web = startWebSuite({ initScripts: [PICKER_SCRIPT] });

const NOTES = [
  { name: "2024-05-01 Plan.md", text: "The plan" },
  { name: "2024-05-02 Trip.md", text: "The trip" },
];
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
// What has the focus, as a reader would name it: its class list and text, or "body".
const focused = () =>
  web.page.evaluate(() => {
    const active = document.activeElement;
    if (active === null || active === document.body) return "body";
    return `${active.className.split(" ")[0]}: ${active.textContent?.trim() ?? ""}`;
  });
const press = (...keys: string[]) =>
  keys.reduce((done, key) => done.then(() => web.page.keyboard.press(key)), Promise.resolve());

describe("the keys alone", () => {
  it("move the panel divider by 10 px within its limits, and the width is kept", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    const divider = web.page.getByRole("separator", { name: "Notes panel width" });
    const width = () => divider.getAttribute("aria-valuenow");
    await divider.focus();
    const start = Number(await width());
    await press("ArrowRight", "ArrowRight");
    expect(Number(await width())).toBe(start + 20);
    await press("ArrowLeft");
    expect(Number(await width())).toBe(start + 10);
    await press("Home", "ArrowLeft");
    expect(await width()).toBe("250");
    await press("End", "ArrowRight");
    expect(await width()).toBe("600");
    expect(await web.page.locator(".left-panel").evaluate((panel) => panel.getBoundingClientRect().width)).toBe(600);
    await web.page.reload();
    await poll(width).toBe("600");
  });

  it("open the folder menu, move in it, close it with Escape and open a recent folder", async () => {
    await web.page.evaluate(() => (window.pickerFolder = "other"));
    const button = web.page.locator(".folder-button");
    await button.focus();
    await press("Enter");
    await poll(focused).toBe("dropdown-item: 📁\n          Open Different Folder...".replace(/\n\s+/, " "));
    expect(await button.getAttribute("aria-expanded")).toBe("true");
    await press("Enter");
    await poll(() => web.page.locator(".folder-name").textContent()).toBe("other");

    await button.focus();
    await press("ArrowDown");
    await poll(() => web.page.locator(".recent-folder-item").count()).toBe(2);
    await press("ArrowDown");
    expect(await focused()).toMatch(/^dropdown-item: 📁\s+notes/);
    await press("ArrowUp", "ArrowUp");
    expect(await focused()).toMatch(/^dropdown-item: 📁\s+other/);
    await press("Escape");
    expect(await web.page.locator(".folder-dropdown").count()).toBe(0);
    expect(await focused()).toMatch(/^folder-button:/);
    expect(await button.getAttribute("aria-expanded")).toBe("false");

    await press("ArrowDown");
    await poll(() => web.page.locator(".recent-folder-item").count()).toBe(2);
    await press("ArrowDown", " ");
    await poll(() => web.page.locator(".folder-name").textContent()).toBe("notes");
  });

  it("forget a recent folder with Delete, keeping the menu open and the focus in it", async () => {
    await web.page.locator(".folder-button").focus();
    await press("ArrowDown");
    await poll(() => web.page.locator(".recent-folder-item").count()).toBe(2);
    await press("End", "Delete");
    await poll(() => web.page.locator(".recent-folder-item .item-name").allTextContents()).toEqual(["notes"]);
    expect(await focused()).toMatch(/^dropdown-item: 📁\s+notes/);
    expect(await web.page.locator(".folder-name").textContent()).toBe("notes");
    await press("Escape");
  });

  it("keep the focus in the delete dialog on Cancel, and give it back to the card beside, never the page", async () => {
    const trip = web.page.locator(".snippet-card").filter({ hasText: "Trip" });
    const askDelete = async () => {
      await trip.getByTitle("More options").click();
      await trip.locator(".dropdown-menu").getByText("Delete").click();
    };
    await askDelete();
    expect(await focused()).toBe("cancel-btn: Cancel");
    await press("Tab");
    expect(await focused()).toBe("delete-btn: Delete");
    await press("Tab", "Shift+Tab", "Shift+Tab");
    expect(await focused()).toBe("cancel-btn: Cancel");
    await press("Escape");
    expect(await web.page.locator(".delete-dialog").count()).toBe(1);
    await press("Enter");
    expect(await web.page.locator(".delete-dialog").count()).toBe(0);
    expect(await trip.getByTitle("More options").evaluate((button) => button === document.activeElement)).toBe(true);

    await askDelete();
    await press("Tab", "Enter");
    await poll(() => folderNames(web.page)).toEqual(["2024-05-01 Plan.md"]);
    await poll(focused).toMatch(/^card-title: Plan/);
  });

  it("search, and a screen reader hears how many notes the search found", async () => {
    await web.page.keyboard.press("Control+k");
    const status = web.page.getByRole("status");
    expect(
      await web.page.getByRole("textbox", { name: "Search notes" }).evaluate((box) => box === document.activeElement),
    ).toBe(true);
    await web.page.keyboard.type("plan");
    await poll(() => status.textContent()).toBe("1 note found");
    await web.page.keyboard.type("zzz");
    await poll(() => status.textContent()).toBe("No notes found");
    await press("Escape");
    await poll(() => status.textContent()).toBe("");
  });
});

describe("a whole session by the keys alone", () => {
  // What has the focus: its role or tag, and its accessible name as far as the page gives it.
  const focusedControl = () =>
    web.page.evaluate(() => {
      const active = document.activeElement;
      if (active === null || active === document.body) return "body";
      const role = active.getAttribute("role") ?? active.localName;
      return `${role}: ${active.getAttribute("aria-label") ?? active.textContent?.trim() ?? ""}`;
    });
  // Presses `key` until the focus is on what `wanted` matches, as a user tabbing along would.
  async function keyTo(key: string, wanted: RegExp): Promise<void> {
    for (let presses = 0; presses < 30 && !wanted.test(await focusedControl()); presses++) await press(key);
    expect(await focusedControl()).toMatch(wanted);
  }

  it("opens a folder, moves in the list, opens, edits, renames, closes, deletes and switches folders", async () => {
    await firstStart(web.page, web.server.origin, [
      { name: "2024-05-01 Plan.md", text: "The plan" },
      { name: "2024-05-02 Trip.md", text: "The trip" },
      { name: "2024-05-03 Budget.md", text: "The budget" },
    ]);
    await web.page.goto(`${web.server.origin}/app/`);
    await keyTo("Tab", /^button: Select Folder/);
    await press("Enter");
    await web.page.locator(".app-container").waitFor();

    await keyTo("Tab", /^option: /);
    const selected = () => web.page.locator('[role="option"][aria-selected="true"] .snippet-title').textContent();
    await press("Home");
    await poll(selected).toBe("Budget");
    await press("ArrowDown");
    await poll(selected).toBe("Trip");
    await press("Enter");
    await poll(focusedControl).toMatch(/^textbox: Text of Trip/);
    await press("End");
    await web.page.keyboard.type(" and more");

    await press("F6");
    expect(await focusedControl()).toMatch(/^input: |^textbox: Title/);
    await press("Control+a");
    await web.page.keyboard.type("Journey");
    await press("Enter");
    await poll(() => folderNames(web.page)).toContain("2024-05-02 Journey.md");
    await press("Escape");
    await poll(() => web.page.locator(".floating-editor").count()).toBe(0);
    expect(await focusedControl()).not.toBe("body");
    await poll(() =>
      web.page.evaluate(async () => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
        return (await (await folder.getFileHandle("2024-05-02 Journey.md")).getFile()).text();
      }),
    ).toBe("The trip and more");

    await keyTo("Tab", /^button: More options for Journey/);
    await press("Enter");
    await poll(focusedControl).toBe("menuitem: Delete");
    await press("Enter");
    await poll(focusedControl).toBe("button: Cancel");
    await press("Tab", "Enter");
    await poll(() => folderNames(web.page)).toEqual(["2024-05-01 Plan.md", "2024-05-03 Budget.md"]);
    expect(await focusedControl()).not.toBe("body");

    await web.page.evaluate(() => (window.pickerFolder = "other"));
    await keyTo("Shift+Tab", /^button: 📁\s+notes/);
    await press("Enter");
    await poll(focusedControl).toMatch(/^menuitem: .*Open Different Folder/);
    await press("Enter");
    await poll(() => web.page.locator(".folder-name").textContent()).toBe("other");
  });
});
