import { mkdir, readdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { messageDialog, shownDialogs } from "./message_dialogs.ts";
import { openFirstCardAtTheEnd, pageReaches } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const MTIME = 1_714_550_400; // seconds
const NOTES = ["2024-05-01 Plan.md", "2024-05-01 Trip.md"];

let home: TestHome;
let notes: string;
let app: DrivenApp;

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  for (const [index, name] of NOTES.entries()) {
    await writeFile(join(notes, name), `Text of ${name}`);
    await utimes(join(notes, name), MTIME + index, MTIME + index);
  }
  await rememberLastFolder(home, notes, MTIME * 1000);
  app = await launchDriven(home);
  await openFirstCardAtTheEnd(home, app);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

const noDialog = () =>
  waitFor("the dialog to close", async () => ((await shownDialogs(home, app.pid)).length === 0 ? true : undefined));

describe("the page's alert and confirm boxes in the desktop window", () => {
  it("refuses a taken title in the application's own dialog, which Enter closes, and keeps the note's title", async () => {
    const { session } = app;
    const title = await session.run<string>(`return document.querySelector(".floating-editor .title-input").value;`);
    const other = title === "Plan" ? "Trip" : "Plan";
    await session.click(".floating-editor .title-input");
    await xdotool(home, ["key", "ctrl+a"]);
    await xdotool(home, ["type", "--delay", "30", other]);
    await xdotool(home, ["key", "Return"]);

    const dialog = await messageDialog(home, app.pid);
    expect(dialog).toMatchObject({ title: "Velumark", text: `Snippet "${other}" already exists on 2024-05-01` });
    await pressKeys(home, dialog.window, "Return");
    await noDialog();
    const kept = `document.querySelector(".floating-editor .title-input").value === ${JSON.stringify(title)}`;
    expect(await session.run(pageReaches(kept))).toBe(true);
    expect((await readdir(notes)).sort()).toEqual(NOTES);
  });

  it.each([
    { kind: "alert", key: "Escape", answer: undefined },
    { kind: "confirm", key: "Return", answer: true },
    { kind: "confirm", key: "Escape", answer: false },
  ])("closes a $kind on $key and gives the page its answer", async ({ kind, key, answer }) => {
    const { session } = app;
    // Asked from a timer, so the driver's script has ended before the page blocks.
    await session.run(
      `const [kind] = args;
       window.dialogAnswer = "waiting";
       setTimeout(() => { window.dialogAnswer = window[kind]("Move on?"); });`,
      kind,
    );
    const dialog = await messageDialog(home, app.pid);
    expect(dialog).toMatchObject({ title: "Velumark", text: "Move on?" });
    await pressKeys(home, dialog.window, key);
    await noDialog();
    expect(await session.run(`return window.dialogAnswer ?? "none";`)).toBe(answer ?? "none");
  });
});
