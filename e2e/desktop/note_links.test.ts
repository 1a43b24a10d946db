import { mkdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { openFirstCardAtTheEnd, pageReaches } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const MTIME = 1_714_550_400; // seconds
const PLAN = "2026-12-01 Plan.md";
const PLAN_TEXT =
  "Before: [the retro](2026-12-30%20Sprint%20retro.md) and [again](<./2026-12-30 Sprint retro.md#actions>)";
const CARRIED = "Before: [the retro](2026-12-30%20Retro.md) and [again](<./2026-12-30 Retro.md#actions>)";

let home: TestHome;
let notes: string;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  for (const [name, text] of [
    ["2026-12-30 Sprint retro.md", "Went well."],
    [PLAN, PLAN_TEXT],
    ["2026-11-30 Draft.md", "Next: [the review](2026-12-31%20Review.md)"],
  ] as const) {
    await writeFile(join(notes, name), text);
    await utimes(join(notes, name), MTIME, MTIME);
  }
  await rememberLastFolder(home, notes, MTIME * 1000);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

async function fileReaches(name: string, text: string): Promise<string> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const now = await readFile(join(notes, name), "utf8");
    if (now === text || Date.now() > deadline) return now;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe("links between notes in the desktop window", () => {
  it("follow a rename of their target into the linking note open in the editor and on disk", async () => {
    app = await launchDriven(home);
    const { session } = app;
    await session.navigate("velumark://localhost/app/");
    expect(
      await session.run(pageReaches(`document.querySelectorAll(".snippet-card .card-content p").length === 3`)),
    ).toBe(true);
    await session.click('.snippet-card[data-snippet-key="2026-12-30|Sprint retro"] [title="Edit"]');
    expect(await session.run(pageReaches(`document.querySelector(".floating-editor .cm-content")`))).toBe(true);
    await session.click(".floating-editor .title-input");
    await waitFor(
      "the main window",
      async () =>
        (await xdotool(home, ["search", "--onlyvisible", "--name", "^Velumark$"])).trim().split("\n")[0] || undefined,
    );
    await xdotool(home, ["key", "ctrl+a"]);
    await xdotool(home, ["type", "--delay", "30", "Retro"]);
    // Leaving for the linking note commits the title while the editor opens on it.
    await session.click('.snippet-card[data-snippet-key="2026-12-01|Plan"] [title="Edit"]');
    const editorShows = (text: string) =>
      `[...document.querySelectorAll(".floating-editor .cm-line")].map((line) => line.textContent).join("\\n") === ${JSON.stringify(text)}`;
    expect(await session.run(pageReaches(editorShows(CARRIED)))).toBe(true);
    expect(await fileReaches(PLAN, CARRIED)).toBe(CARRIED);
    expect(await readFile(join(notes, "2026-12-30 Retro.md"), "utf8")).toBe("Went well.");
    expect(await session.run(`return document.querySelector(".floating-editor .dirty-indicator") === null;`)).toBe(
      true,
    );
  });

  it("list the notes linking to the renamed note under Linked from in its card menu; choosing one selects it", async () => {
    const { session } = app ?? (app = await launchDriven(home));
    await session.navigate("velumark://localhost/app/");
    const retro = '.snippet-card[data-snippet-key="2026-12-30|Retro"]';
    expect(await session.run(pageReaches(`document.querySelector('${retro} .card-content p')`))).toBe(true);
    await session.click(`${retro} [title="More options"]`);
    const group = `document.querySelector('${retro} [role="menu"] [role="group"]')`;
    expect(await session.run(pageReaches(`${group}?.querySelector('[role="menuitem"]')`))).toBe(true);
    expect(
      await session.run(
        `const group = ${group};
         return [document.getElementById(group.getAttribute("aria-labelledby")).textContent,
           [...group.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent.trim())];`,
      ),
    ).toEqual(["Linked from", ["Plan 2026-12-01"]]);
    await session.click(`${retro} [role="group"] [role="menuitem"]`);
    expect(
      await session.run(
        pageReaches(`document.querySelector(".snippet-card.selected")?.dataset.snippetKey === "2026-12-01|Plan"`),
      ),
    ).toBe(true);
    expect(await session.run(`return document.querySelector('${retro} [role="menu"]') === null;`)).toBe(true);
  });

  it("show a link to a note the folder does not hold as dead: dimmed, saying so on hover and on a click", async () => {
    const { session } = app ?? (app = await launchDriven(home));
    await session.navigate("velumark://localhost/app/");
    const dead = `document.querySelector('.snippet-card[data-snippet-key="2026-11-30|Draft"] .card-content a')`;
    expect(await session.run(pageReaches(`${dead}?.classList.contains("dead-link")`))).toBe(true);
    expect(await session.run(`const link = ${dead}; return [link.title, getComputedStyle(link).opacity];`)).toEqual([
      'No note named "2026-12-31 Review.md"',
      "0.5",
    ]);
    const where = () =>
      session.run<unknown>(
        `return [location.pathname, document.querySelector(".snippet-card.selected")?.dataset.snippetKey ?? null];`,
      );
    const before = await where();
    await session.click('.snippet-card[data-snippet-key="2026-11-30|Draft"] .card-content a');
    expect(
      await session.run(
        pageReaches(
          `document.querySelector(".link-notice")?.textContent.includes('No note named "2026-12-31 Review.md"')`,
        ),
      ),
    ).toBe(true);
    // The click leaves the page and the selection as they were.
    expect(await where()).toEqual(before);
  });

  it('write the note chosen after "[[" as a link into the file, which leads to that note from the card', async () => {
    const links = "2027-01-01 Links.md";
    await writeFile(join(notes, links), "See");
    await writeFile(join(notes, "2026-12-20 Retro [old] (v2).md"), "Old retro.");
    // A fresh start lists the notes written for this test, with no editor left open by the others.
    await app?.quit();
    app = await launchDriven(home);
    const { session } = app;
    await openFirstCardAtTheEnd(home, app);
    await xdotool(home, ["type", "--delay", "30", " [[old"]);
    const offered = `[...document.querySelectorAll(".cm-tooltip-autocomplete li")].map((item) => item.textContent).join("|")`;
    expect(await session.run(pageReaches(`${offered} === "Retro [old] (v2)2026-12-20"`))).toBe(true);
    // The list takes no key in its first moments, so a key typed on as it opens stays text.
    await new Promise((resolve) => setTimeout(resolve, 100));
    await xdotool(home, ["key", "Return"]);
    await xdotool(home, ["key", "Escape"]);
    const linked = "See [Retro \\[old\\] (v2)](2026-12-20%20Retro%20%5Bold%5D%20(v2).md)";
    expect(await fileReaches(links, linked)).toBe(linked);
    await session.click('.snippet-card[data-snippet-key="2027-01-01|Links"] .card-content a');
    expect(
      await session.run(
        pageReaches(
          `document.querySelector(".snippet-card.selected")?.dataset.snippetKey === "2026-12-20|Retro [old] (v2)"`,
        ),
      ),
    ).toBe(true);
  });
});
