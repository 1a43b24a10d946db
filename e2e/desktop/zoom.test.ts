import { mkdir, readFile, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { launchDriven, makeHome, pressKeys, pressKeysUntil, useMenu, type DrivenApp } from "./desktop_app.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";

let home: TestHome;
let app: DrivenApp | undefined;

beforeEach(async () => {
  home = await makeHome();
});

afterEach(async () => {
  await app?.quit();
  app = undefined;
  await home.remove();
});

const configFile = () => join(home.env.XDG_DATA_HOME ?? "", "app.velumark", "config.json");

/** The page's zoom: how many of the screen's pixels one CSS pixel of the page covers, measured on the drawn page. */
async function pageZoom(session: WebDriverSession): Promise<number> {
  const shot = await session.screenshot();
  // A PNG's width is the first field of its header chunk.
  const drawnWidth = shot.readUInt32BE(16);
  return drawnWidth / (await session.run<number>(`return document.documentElement.clientWidth;`));
}

/** Waits until the page is drawn at `zoom`, within the rounding of its width to whole pixels. */
function zoomReaches(session: WebDriverSession, zoom: number): Promise<number> {
  return waitFor(`the page at zoom ${zoom}`, async () => {
    const now = await pageZoom(session);
    return Math.abs(now - zoom) < 0.01 ? now : undefined;
  });
}

async function quit(started: DrivenApp): Promise<void> {
  await started.quitWithKeys();
  app = undefined;
}

describe("zooming the page", () => {
  it("zooms in with Ctrl+=, keeps the level for the next start from its first page on, and goes back with Ctrl+0", async () => {
    app = await launchDriven(home);
    await app.session.navigate("velumark://localhost/app/");
    expect(await pageZoom(app.session)).toBeCloseTo(1, 2);
    const window = await app.window();
    // The first press may come before the new window holds the keyboard focus.
    await pressKeysUntil(home, window, "ctrl+equal", zoomReaches(app.session, 1.1));
    await pressKeys(home, window, "ctrl+equal");
    await zoomReaches(app.session, 1.25);
    await quit(app);
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toEqual({ zoomLevel: 1.25 });

    app = await launchDriven(home);
    // The start page, which the shell loaded before any driver command, is drawn zoomed, and so is the next page.
    await zoomReaches(app.session, 1.25);
    await app.session.navigate("velumark://localhost/app/");
    await zoomReaches(app.session, 1.25);
    await pressKeysUntil(home, await app.window(), "ctrl+0", zoomReaches(app.session, 1));
    await quit(app);
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toEqual({ zoomLevel: 1 });

    app = await launchDriven(home);
    await zoomReaches(app.session, 1);
  });

  it("steps with Ctrl+-, Ctrl++ and the View menu's items, within 50 % to 300 %", async () => {
    app = await launchDriven(home);
    const window = await app.window();
    await pressKeysUntil(home, window, "ctrl+minus", zoomReaches(app.session, 0.9));
    for (const zoom of [0.8, 0.75, 0.67, 0.5]) {
      await pressKeys(home, window, "ctrl+minus");
      await zoomReaches(app.session, zoom);
    }
    // At either end a press changes nothing: one step back lands on the step next to the end.
    await pressKeys(home, window, "ctrl+minus");
    await pressKeys(home, window, "ctrl+plus");
    await zoomReaches(app.session, 0.67);
    // View: Zoom In, Zoom Out, Actual Size, then Toggle Full Screen.
    await useMenu(home, window, "alt+v", ["Return"]);
    await zoomReaches(app.session, 0.75);
    await useMenu(home, window, "alt+v", ["Down", "Return"]);
    await zoomReaches(app.session, 0.67);
    await useMenu(home, window, "alt+v", ["Down", "Down", "Return"]);
    await zoomReaches(app.session, 1);
    for (const zoom of [1.1, 1.25, 1.5, 1.75, 2, 2.5, 3]) {
      await pressKeys(home, window, "ctrl+equal");
      await zoomReaches(app.session, zoom);
    }
    await pressKeys(home, window, "ctrl+equal");
    await pressKeys(home, window, "ctrl+minus");
    await zoomReaches(app.session, 2.5);
    await quit(app);
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toEqual({ zoomLevel: 2.5 });
  });
});

describe("an odd zoom level in config.json", () => {
  it.each<{ name: string; zoomLevel: unknown }>([
    { name: "beyond 300 %", zoomLevel: 40 },
    { name: "a text", zoomLevel: "125%" },
    { name: "null", zoomLevel: null },
  ])("$name: the page shows at 100 % and the file keeps every key until the user zooms", async ({ zoomLevel }) => {
    const stored = { zoomLevel, leftPanelWidth: 320, theme: "dark" };
    await mkdir(dirname(configFile()), { recursive: true });
    await writeFile(configFile(), JSON.stringify(stored));
    app = await launchDriven(home);
    await zoomReaches(app.session, 1);
    await quit(app);
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toEqual(stored);

    app = await launchDriven(home);
    await pressKeysUntil(home, await app.window(), "ctrl+equal", zoomReaches(app.session, 1.1));
    await quit(app);
    expect(JSON.parse(await readFile(configFile(), "utf8"))).toEqual({ ...stored, zoomLevel: 1.1 });
  });
});
