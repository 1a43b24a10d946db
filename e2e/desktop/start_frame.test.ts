import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { launchDriven, makeHome } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import type { TestHome } from "./test_home.ts";

// The page the binary embeds, built beside it.
const APP_PAGE_HTML = fileURLToPath(new URL("../../build/ui/app/index.html", import.meta.url));

type Box = [x: number, y: number, width: number, height: number];

// The parts that must not move when App takes the page over: the frame's selector, then App's.
const PARTS = {
  welcome: {
    card: [".start-welcome .welcome-card", ".welcome-dialog"],
    heading: [".start-welcome h2", ".welcome-dialog h2"],
    text: [".start-welcome p", ".welcome-dialog .description"],
  },
  folder: {
    "left panel": [".start-left-panel", ".left-panel"],
    header: [".start-app-header", ".app-header"],
    "folder menu": [".start-folder-menu", ".left-panel .header"],
    "search box": [".start-search", ".search-box"],
    divider: [".start-divider", ".divider"],
  },
} as const;

// Beside what App mounted, a copy of the page's loading screen, laid out where it was and unseen: the boxes of both.
const BOXES_WITH_FRAME = `
  const [frame, parts] = args;
  const copy = document.createElement("div");
  copy.style.cssText = "position: fixed; inset: 0; visibility: hidden";
  copy.innerHTML = frame;
  document.body.append(copy);
  const box = (selector, within) => {
    const found = within.querySelector(selector)?.getBoundingClientRect();
    return found === undefined ? null : [found.x, found.y, found.width, found.height];
  };
  const boxes = (which, within) => Object.fromEntries(Object.entries(parts).map(([part, pair]) => [part, box(pair[which], within)]));
  const result = { frame: boxes(0, copy), mounted: boxes(1, document.getElementById("app")) };
  copy.remove();
  return result;
`;

async function loadingScreenMarkup(): Promise<string> {
  const html = await readFile(APP_PAGE_HTML, "utf8");
  const start = html.indexOf('<div class="loading-screen"');
  const end = html.indexOf("</body>", start);
  if (start < 0 || end < 0) throw new Error("the application page has no loading screen");
  // Up to the body's end: the markup closes #app as well, which the copy's parser drops.
  return html.slice(start, end);
}

async function rememberFolderAndWidth(home: TestHome, folder: string, width: number): Promise<void> {
  const appData = join(home.env.XDG_DATA_HOME ?? "", "app.velumark");
  await mkdir(appData, { recursive: true });
  const config = { recentFolders: [{ name: "Notes", path: folder, lastOpened: 1 }], lastFolderPath: folder };
  await writeFile(join(appData, "config.json"), JSON.stringify({ ...config, leftPanelWidth: width }));
}

const homes: TestHome[] = [];
afterEach(async () => {
  await Promise.all(homes.splice(0).map((home) => home.remove()));
});

describe("the application page's loading screen", () => {
  const cases: { layout: keyof typeof PARTS; mounted: string; width: string }[] = [
    // The first run's panel width, mirrored though no panel was shown.
    { layout: "welcome", mounted: ".welcome-dialog", width: "280px" },
    { layout: "folder", mounted: ".app-container .search-box", width: "350px" },
  ];

  it.each(cases)(
    "draws the $layout layout the last run ended on, at its sizes, in the web view",
    async ({ layout, mounted, width }) => {
      const home = await makeHome();
      homes.push(home);
      if (layout === "folder") {
        const folder = join(home.path, "Notes");
        await mkdir(folder);
        await rememberFolderAndWidth(home, folder, 350);
      }
      // The first run leaves what the second one's page reads before any of its scripts.
      for (const run of ["first", "second"]) {
        const app = await launchDriven(home);
        try {
          await app.session.navigate("velumark://localhost/app/");
          expect(
            await app.session.run<boolean>(pageReaches(`document.querySelector(${JSON.stringify(mounted)})`)),
          ).toBe(true);
          if (run === "first") continue;
          const drawn = await app.session.run<{ layout: string; width: string }>(`
            const root = document.documentElement;
            return { layout: root.dataset.startLayout, width: root.style.getPropertyValue("--start-panel-width") };`);
          expect(drawn).toEqual({ layout, width });
          const boxes = await app.session.run<Record<"frame" | "mounted", Record<string, Box | null>>>(
            BOXES_WITH_FRAME,
            await loadingScreenMarkup(),
            PARTS[layout],
          );
          for (const [part, box] of Object.entries(boxes.frame)) expect(box, `${part} in the frame`).not.toBeNull();
          expect(boxes.mounted).toEqual(boxes.frame);
        } finally {
          await app.quit();
        }
      }
    },
  );
});
