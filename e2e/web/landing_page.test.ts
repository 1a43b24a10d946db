import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import { BUILT_UI, SCREENSHOTS } from "./paths.ts";
import { startWebSuite } from "./web_suite.ts";

const MAC_DOWNLOAD = "https://downloads.velumark.app/velumark/releases/v1.1.0/Velumark_1.1.0_aarch64.dmg";

const web = startWebSuite({ screenshots: true });

beforeEach(async () => {
  await web.page.setViewportSize({ width: 1200, height: 800 });
  await web.page.goto(`${web.server.origin}/`);
});

describe("landing page content", () => {
  it("presents the product, its features, the privacy notice and the links", async () => {
    expect(await web.page.title()).toBe("Velumark - A fast, local-first markdown editor");
    expect(await web.page.locator('link[rel="icon"]').getAttribute("href")).toBe("favicon.ico");

    const logo = web.page.getByRole("img", { name: "Velumark" });
    expect(await logo.getAttribute("src")).toBe("apple-touch-icon.png");
    expect(await logo.evaluate((img: HTMLImageElement) => [img.naturalWidth, img.width, img.height])).toEqual([
      512, 96, 96,
    ]);

    await expect.poll(() => web.page.getByRole("heading", { level: 1 }).textContent()).toBe("Velumark");
    expect(await web.page.getByText("A fast, privacy-first markdown note-taking app", { exact: true }).count()).toBe(1);

    const features = await web.page
      .locator(".feature")
      .evaluateAll((boxes) =>
        boxes.map((box) => [...box.querySelectorAll("span, strong")].map((part) => part.textContent?.trim())),
      );
    expect(features).toEqual([
      ["🔒", "100% Private", "All notes stay on your device. Never uploaded to any server."],
      ["📁", "Your Files, Your Control", "Notes saved as .md files in your local folder."],
      ["📅", "Stable Chronological Order", "Notes stay in date order. Never re-sorted like Apple Notes!"],
      ["🔍", "Fast Search", "Full-text search with IndexedDB caching, all in your browser."],
    ]);

    const notice = "🔐 Your data never leaves your computer. Search index stored locally in browser storage.";
    expect(await web.page.getByText(notice, { exact: true }).count()).toBe(1);

    const openApp = web.page.getByRole("link", { name: "Open Web App" });
    expect(await openApp.getAttribute("href")).toBe("/app/");

    expect(await web.page.getByText("Desktop Apps", { exact: true }).count()).toBe(1);
    const downloads = await web.page
      .locator(".download-icons a")
      .evaluateAll((links) =>
        links.map((link) => [link.textContent, link.getAttribute("title"), link.getAttribute("href")]),
      );
    expect(downloads).toEqual([
      ["🍎", "macOS (Apple Silicon)", MAC_DOWNLOAD],
      ["🪟", "Windows (Coming Soon)", "#"],
      ["🐧", "Linux (Coming Soon)", "#"],
    ]);
    expect(await web.page.locator("footer").textContent()).toBe("Made with care for note-takers everywhere");

    await web.page.screenshot({ path: join(SCREENSHOTS, "landing.png"), fullPage: true });
  });

  it("carries no script, neither in the document nor in its source", async () => {
    expect(await web.page.locator("script").count()).toBe(0);
    expect(await readFile(join(BUILT_UI, "index.html"), "utf8")).not.toMatch(/<script|\son\w+=/i);
  });

  it("marks the unavailable downloads as such and the available one as a link", async () => {
    const looks = await web.page.locator(".download-icons a").evaluateAll((links) =>
      links.map((link) => {
        const style = getComputedStyle(link);
        return [style.opacity, style.cursor];
      }),
    );
    expect(looks).toEqual([
      ["1", "pointer"],
      ["0.5", "not-allowed"],
      ["0.5", "not-allowed"],
    ]);
  });
});

describe("landing page links", () => {
  it("opens the application page, which asks for a notes folder on a first start", async () => {
    await web.page.getByRole("link", { name: "Open Web App" }).click();
    await web.page.waitForURL(`${web.server.origin}/app/`);
    await web.page.getByRole("button", { name: "Select Folder" }).waitFor();
  });

  it.each(["Windows (Coming Soon)", "Linux (Coming Soon)"])(
    "leaves the page where it is when %s is clicked",
    async (title) => {
      await web.page.evaluate(() => {
        (window as Window & { stayedHere?: boolean }).stayedHere = true;
      });
      await web.page.getByTitle(title).click();

      expect(new URL(web.page.url()).pathname).toBe("/");
      expect(await web.page.evaluate(() => (window as Window & { stayedHere?: boolean }).stayedHere)).toBe(true);
      expect(await web.page.getByRole("heading", { name: "Velumark" }).isVisible()).toBe(true);
    },
  );
});

describe("landing page layout", () => {
  it.each([
    { width: 1200, wraps: false },
    { width: 320, wraps: true },
  ])("at $width px the button row wraps: $wraps; the features stay one column", async ({ width, wraps }) => {
    await web.page.setViewportSize({ width, height: 800 });
    // A second button, as a wider row would have, shows whether the row wraps.
    await web.page.locator(".buttons").evaluate((row) => {
      const copy = row.firstElementChild?.cloneNode(true) as HTMLElement;
      copy.textContent = "Another Wide Button";
      row.append(copy);
    });

    const [first, second] = await web.page
      .locator(".buttons a")
      .evaluateAll((links) => links.map((link) => link.getBoundingClientRect().toJSON() as DOMRect));
    expect(second!.top >= first!.bottom).toBe(wraps);
    expect(Math.max(first!.right, second!.right)).toBeLessThanOrEqual(width);

    const features = await web.page
      .locator(".feature")
      .evaluateAll((boxes) => boxes.map((box) => box.getBoundingClientRect().toJSON() as DOMRect));
    expect(features).toHaveLength(4);
    for (const [above, below] of features.slice(0, -1).map((box, i) => [box, features[i + 1]!] as const)) {
      expect(below.left).toBe(above.left);
      expect(below.width).toBe(above.width);
      expect(below.top).toBeGreaterThan(above.bottom);
    }
    expect(features[0]!.right).toBeLessThanOrEqual(width);
    expect(await web.page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(width);
  });
});
