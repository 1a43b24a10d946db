import { createHash } from "node:crypto";
import { mkdir, readdir, readFile, rename, rm, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { launchDriven, makeHome, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { openFirstCardAtTheEnd, pageReaches } from "./page_scripts.ts";
import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const MTIME = 1_714_550_400; // seconds

let home: TestHome | undefined;
let app: DrivenApp | undefined;
let mounted: string | undefined;

afterEach(async () => {
  await app?.quit();
  app = undefined;
  if (mounted) await run("umount", [mounted]).catch(() => undefined);
  mounted = undefined;
  await home?.remove();
  home = undefined;
});

/** Every file of a folder as name → SHA-256 of its bytes. */
async function hashes(folder: string): Promise<Record<string, string>> {
  const names = (await readdir(folder)).sort();
  return Object.fromEntries(
    await Promise.all(
      names.map(async (name) => [
        name,
        createHash("sha256")
          .update(await readFile(join(folder, name)))
          .digest("hex"),
      ]),
    ),
  );
}

const appData = (home: TestHome) => join(home.env.XDG_DATA_HOME ?? "", "app.velumark");
const appConfig = (home: TestHome) => join(home.env.XDG_CONFIG_HOME ?? "", "app.velumark");
const NOTICE = `return [...document.querySelectorAll(".floating-editor .editor-notice")].map((notice) => notice.textContent);`;
const DOT = `return document.querySelector(".floating-editor .dirty-indicator") !== null;`;

/** A home whose last folder is `notes`, holding "2024-05-01 Plan.md". */
async function homeWithNotes(notes: (home: TestHome) => string): Promise<{ home: TestHome; notes: string }> {
  const made = await makeHome();
  const folder = notes(made);
  await mkdir(folder, { recursive: true });
  await rememberLastFolder(made, folder, MTIME * 1000);
  return { home: made, notes: folder };
}

async function writePlan(notes: string): Promise<void> {
  await writeFile(join(notes, "2024-05-01 Plan.md"), "The plan");
  await utimes(join(notes, "2024-05-01 Plan.md"), MTIME, MTIME);
}

/** Starts the application on its last folder, opens the plan in the editor and types at the end of its text. */
async function typeIntoPlan(started: TestHome, typed: string): Promise<DrivenApp> {
  app = await launchDriven(started);
  await openFirstCardAtTheEnd(started, app);
  await xdotool(started, ["type", "--delay", "30", typed]);
  expect(
    await app.session.run(
      pageReaches(
        `document.querySelector(".floating-editor .cm-line")?.textContent?.endsWith(${JSON.stringify(typed)})`,
      ),
    ),
  ).toBe(true);
  return app;
}

describe("damaged settings files at start-up", () => {
  it.each([
    { damage: "text that is not JSON", config: "recentFolders: Notes", windowState: "main: 800x600", kept: true },
    {
      damage: "a file cut short",
      config: '{"recentFolders": [{"name": "Notes", "pa',
      windowState: '{"main": {"width": 9',
      kept: true,
    },
    {
      damage: "values of the wrong types",
      config: '{"recentFolders": "Notes", "leftPanelWidth": "wide"}',
      windowState: '{"main": {"width": "wide"}}',
      kept: false,
    },
  ])(
    "$damage: the app starts on the defaults, config.json's text is kept (aside: $kept), the window state is rewritten whole",
    async ({ config, windowState, kept }) => {
      home = await makeHome();
      const notes = join(home.path, "Notes");
      await mkdir(notes);
      await writePlan(notes);
      const before = await hashes(notes);
      await mkdir(appData(home), { recursive: true });
      await mkdir(appConfig(home), { recursive: true });
      await writeFile(join(appData(home), "config.json"), config);
      await writeFile(join(appConfig(home), ".window-state.json"), windowState);

      app = await launchDriven(home);
      await app.session.navigate("velumark://localhost/app/");
      expect(await app.session.run(pageReaches(`document.querySelector(".welcome-dialog")`))).toBe(true);
      expect(await app.session.run(`return document.querySelector(".left-panel") === null;`)).toBe(true);
      await app.quitWithKeys();
      app = undefined;

      const files = await readdir(appData(home));
      if (kept) {
        expect(await readFile(join(appData(home), "config.json.corrupt"), "utf8")).toBe(config);
        expect(JSON.parse(await readFile(join(appData(home), "config.json"), "utf8"))).toEqual({});
      } else {
        expect(files).not.toContain("config.json.corrupt");
        expect(JSON.parse(await readFile(join(appData(home), "config.json"), "utf8"))).toEqual(JSON.parse(config));
      }
      // Window geometry is nothing the user wrote: the live window's state replaces it.
      const states = JSON.parse(await readFile(join(appConfig(home), ".window-state.json"), "utf8")) as {
        main: Record<string, unknown>;
      };
      expect(Object.keys(states.main)).toEqual([
        "width",
        "height",
        "x",
        "y",
        "prev_x",
        "prev_y",
        "maximized",
        "visible",
        "decorated",
        "fullscreen",
      ]);
      expect(await hashes(notes)).toEqual(before);
    },
  );
});

describe("saving from the editor when the note cannot be written", () => {
  it("a full disk: the editor says the save failed and keeps the text unsaved, the old file stays whole; once there is room, closing saves", async (context) => {
    const started = await homeWithNotes((made) => join(made.path, "Notes"));
    home = started.home;
    const { notes } = started;
    try {
      await run("mount", ["-t", "tmpfs", "-o", "size=64k", "tmpfs", notes]);
    } catch (error) {
      context.skip(`the notes folder cannot be put on a 64 KiB tmpfs here: ${String(error)}`);
      return;
    }
    mounted = notes;
    await writePlan(notes);
    await writeFile(join(notes, "notes.txt"), "not a note");
    // Fill the disk to its last page.
    await run("dd", ["if=/dev/zero", `of=${join(notes, "filler")}`, "bs=4096"]).catch(() => undefined);
    const before = await hashes(notes);

    const { session } = await typeIntoPlan(home, " for the week");
    expect(await session.run(pageReaches(`document.querySelector(".floating-editor .save-failure")`))).toBe(true);
    expect(await session.run(NOTICE)).toEqual([expect.stringMatching(/^Not saved: .*No space left on device/)]);
    expect(await session.run(DOT)).toBe(true);
    expect(await hashes(notes)).toEqual(before);

    await rm(join(notes, "filler"));
    await session.click(".floating-editor .close-button");
    expect(await session.run(pageReaches(`document.querySelector(".floating-editor") === null`))).toBe(true);
    await waitFor("the note to be written", async () =>
      (await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")) === "The plan for the week" ? true : undefined,
    );
    const { filler, "2024-05-01 Plan.md": plan, ...others } = before;
    expect([filler, plan]).toEqual([expect.any(String), expect.any(String)]);
    expect(await hashes(notes)).toEqual({ ...others, "2024-05-01 Plan.md": expect.any(String) });
  });

  it("the folder moved away by another program: the list stays, the save says why it failed and makes no folder; moved back, closing saves", async () => {
    const started = await homeWithNotes((made) => join(made.path, "Notes"));
    home = started.home;
    const { notes } = started;
    await writePlan(notes);
    await writeFile(join(notes, "2024-04-30 Trip.md"), "The trip");
    const before = await hashes(notes);

    const { session } = await typeIntoPlan(home, " today");
    await rename(notes, `${notes}-moved`);
    await session.run(`window.dispatchEvent(new Event("focus"));`);
    await session.run(`window.dispatchEvent(new Event("blur"));`);
    expect(await session.run(pageReaches(`document.querySelector(".floating-editor .save-failure")`))).toBe(true);
    expect(await session.run(NOTICE)).toEqual([expect.stringMatching(/^Not saved: .+/)]);
    expect(
      await session.run(
        `return [...document.querySelectorAll(".snippet-list .snippet-title")].map((title) => title.textContent);`,
      ),
    ).toEqual(["Plan", "Trip"]);
    expect(await session.run(DOT)).toBe(true);
    expect(await readdir(home.path)).not.toContain("Notes");
    expect(await hashes(`${notes}-moved`)).toEqual(before);

    await rename(`${notes}-moved`, notes);
    await session.click(".floating-editor .close-button");
    await waitFor("the note to be written", async () =>
      (await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")) === "The plan today" ? true : undefined,
    );
    const { "2024-05-01 Plan.md": plan, ...others } = before;
    expect(plan).toBeDefined();
    expect(await hashes(notes)).toEqual({ ...others, "2024-05-01 Plan.md": expect.any(String) });
  });
});
