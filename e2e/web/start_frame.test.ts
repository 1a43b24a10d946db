import type { Route } from "playwright-core";
import { describe, expect, it } from "vitest";
import { firstStart, openMainLayout, PICKER_SCRIPT, type Note } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    /** Which screen each animation frame showed, from the first frame of the page on. */
    screens: string[];
  }
}

// Which screen an animation frame shows: the page's loading screen, in the layout it draws, or what App mounted.
const SCREENS_SCRIPT = `
  window.screens = [];
  const shown = () => {
    const frame = document.querySelector("#app > .loading-screen");
    if (frame) return "frame " + document.documentElement.dataset.startLayout;
    if (document.querySelector(".welcome-dialog")) return "welcome";
    if (document.querySelector(".app-container")) return "folder";
    return "nothing";
  };
  const record = () => {
    if (document.body !== null) window.screens.push(shown());
    requestAnimationFrame(record);
  };
  requestAnimationFrame(record);
`;

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, SCREENS_SCRIPT] });
const NOTES: Note[] = [{ name: "2024-05-01 Plan.md", text: "the plan" }];
const APP_CODE = /\/app\/assets\/mount_app-[^/]+\.js$/;

type Box = [x: number, y: number, width: number, height: number];

// The boxes of the parts that must not move when App takes the page over: the frame's selector, then App's.
const PARTS = {
  welcome: {
    card: [".start-welcome .welcome-card", ".welcome-dialog"],
    icon: [".start-welcome img", ".welcome-dialog .app-icon"],
    heading: [".start-welcome h2", ".welcome-dialog h2"],
    text: [".start-welcome p", ".welcome-dialog .description"],
  },
  folder: {
    "left panel": [".start-left-panel", ".left-panel"],
    header: [".start-app-header", ".app-header"],
    "folder menu": [".start-folder-menu", ".left-panel .header"],
    "search box": [".start-search", ".search-box"],
    divider: [".start-divider", ".divider"],
    "content panel": [".start-content", ".content-panel"],
  },
} as const;

type Layout = keyof typeof PARTS;

function boxesOf(layout: Layout, which: 0 | 1): Promise<Record<string, Box | null>> {
  const selectors = Object.fromEntries(Object.entries(PARTS[layout]).map(([part, pair]) => [part, pair[which]]));
  return web.page.evaluate((selectors) => {
    const box = (selector: string): Box | null => {
      const found = document.querySelector(selector)?.getBoundingClientRect();
      return found === undefined ? null : [found.x, found.y, found.width, found.height];
    };
    return Object.fromEntries(Object.entries(selectors).map(([part, selector]) => [part, box(selector)]));
  }, selectors);
}

/** Opens the application page with its code held back until `release` is called. */
async function openHeld(): Promise<() => Promise<void>> {
  let held!: (route: Route) => void;
  const arrived = new Promise<Route>((resolve) => (held = resolve));
  await web.page.route(APP_CODE, held);
  await web.page.goto(`${web.server.origin}/app/`, { waitUntil: "commit" });
  const route = await arrived;
  return async () => {
    await route.continue();
    await web.page.unroute(APP_CODE);
  };
}

describe("the page's first frame", () => {
  const cases: { layout: Layout; mounted: string; setUp(): Promise<void> }[] = [
    {
      layout: "welcome",
      mounted: ".welcome-dialog",
      setUp: () => firstStart(web.page, web.server.origin, NOTES),
    },
    {
      layout: "folder",
      mounted: ".app-container .search-box",
      // A folder open at the end of the last run, the panel made wider than the first run's.
      async setUp() {
        await firstStart(web.page, web.server.origin, NOTES);
        await openMainLayout(web.page, web.server.origin);
        await web.page.locator(".divider").focus();
        for (let i = 0; i < 7; i++) await web.page.keyboard.press("ArrowRight");
        await expect.poll(() => web.page.evaluate(() => localStorage.getItem("velumark-leftPanelWidth"))).toBe("350");
      },
    },
  ];

  it.each(cases)(
    "draws the $layout layout before the application's code ran, and App takes it over in place",
    async ({ layout, mounted, setUp }) => {
      await setUp();
      const release = await openHeld();
      await web.page.locator("#app > .loading-screen").waitFor();
      const before = await boxesOf(layout, 0);
      const nothingMounted = await web.page.evaluate(() => document.querySelector(".welcome-dialog, .app-container"));
      await release();
      await web.page.locator(mounted).waitFor();
      await web.page.locator("#app > .loading-screen").waitFor({ state: "detached" });
      const after = await boxesOf(layout, 1);
      const screens = await web.page.evaluate(() => window.screens.filter((screen, i, all) => screen !== all[i - 1]));

      expect(nothingMounted).toBeNull();
      for (const [part, box] of Object.entries(before)) expect(box, `${part} in the frame`).not.toBeNull();
      if (layout === "folder") expect(before["left panel"]?.[2]).toBe(350);
      expect(after).toEqual(before);
      // Each painted frame showed the loading screen in the layout that then came, or that layout itself.
      expect(screens).toEqual([`frame ${layout}`, layout]);
    },
  );
});
