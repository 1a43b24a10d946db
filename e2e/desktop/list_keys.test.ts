import { mkdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import type { TestHome } from "./test_home.ts";

const MTIME = 1_714_550_400; // seconds
// The list runs newest first: Trip, Plan, Budget.
const NOTES = ["2024-05-01 Budget.md", "2024-05-02 Plan.md", "2024-05-03 Trip.md"];

let home: TestHome;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
  const notes = join(home.path, "Notes");
  await mkdir(notes);
  for (const name of NOTES) {
    await writeFile(join(notes, name), `Text of ${name}`);
    await utimes(join(notes, name), MTIME, MTIME);
  }
  await rememberLastFolder(home, notes, MTIME * 1000);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

/** Page script: the focused row's title, the rows marked selected, and the selected card's title. */
const STATE = `
  const title = (row) => row?.querySelector(".snippet-title")?.textContent ?? null;
  return {
    focused: document.activeElement?.matches(".snippet-item") ? title(document.activeElement) : null,
    selected: [...document.querySelectorAll('.snippet-list [aria-selected="true"]')].map(title),
    card: document.querySelector(".snippet-card.selected .card-title")?.textContent ?? null,
  };`;

describe("the note list with the keys alone in the desktop window", () => {
  it("moves the selection with the focus by Down and Up, the feed following, and opens the note by Enter", async () => {
    app = await launchDriven(home);
    const { session } = app;
    await session.navigate("velumark://localhost/app/");
    expect(
      await session.run(pageReaches(`document.querySelectorAll(".snippet-list .snippet-item").length === 3`)),
    ).toBe(true);
    await session.run(`document.querySelector(".snippet-list .snippet-item").focus();`);
    const window = await app.window();
    const stateAfter = async (key: string, card: string) => {
      await pressKeys(home, window, key);
      expect(
        await session.run(
          pageReaches(`document.querySelector(".snippet-card.selected .card-title")?.textContent === arguments[0]`),
          card,
        ),
      ).toBe(true);
      return session.run(STATE);
    };
    expect(await stateAfter("Down", "Plan")).toEqual({ focused: "Plan", selected: ["Plan"], card: "Plan" });
    expect(await stateAfter("Down", "Budget")).toEqual({ focused: "Budget", selected: ["Budget"], card: "Budget" });
    expect(await stateAfter("Up", "Plan")).toEqual({ focused: "Plan", selected: ["Plan"], card: "Plan" });

    await pressKeys(home, window, "Return");
    expect(await session.run(pageReaches(`document.activeElement?.closest(".floating-editor .cm-content")`))).toBe(
      true,
    );
    expect(await session.run(`return document.querySelector(".floating-editor .title-input").value;`)).toBe("Plan");
  });
});
