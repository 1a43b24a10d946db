import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { solidPng } from "../folder_images.ts";
import { launchOnNotesFolder, type DrivenApp } from "./desktop_app.ts";
import { SCREENSHOTS } from "./paths.ts";
import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";

// A teal the dark theme draws nowhere else, so only the picture can paint it.
const TEAL = [20, 184, 166] as const;
const PICTURE = { path: "attachments/harbour chart.png", width: 360, height: 200 };
const NOTES = [
  {
    name: "2026-12-30 Harbour survey.md",
    text: `Soundings along the east quay, **low tide**.\n\n![Harbour chart](<${PICTURE.path}>)\n\nThe teal band is the dredged channel.`,
  },
  { name: "2026-12-29 Tide tables.md", text: "- high water 06:12\n- low water 12:31" },
];
// The picture's pixels are compared this far inside its box, away from the edges' smoothing.
const INSET = 4;

let home: TestHome;
let app: DrivenApp;

beforeAll(async () => {
  ({ home, app } = await launchOnNotesFolder(async (folder) => {
    for (const note of NOTES) await writeFile(join(folder, note.name), note.text);
    await mkdir(join(folder, "attachments"));
    await writeFile(join(folder, PICTURE.path), solidPng(PICTURE.width, PICTURE.height, TEAL));
  }));
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

// The picture's box in CSS pixels once it is decoded, and the page's size, to place the box in the window.
const PICTURE_BOX = `
  const deadline = Date.now() + 30000;
  const image = () => document.querySelector('.card-content img[alt="Harbour chart"]');
  while (!image()?.src.startsWith("blob:") || !image().complete || image().naturalWidth === 0) {
    if (Date.now() > deadline) return null;
    await new Promise((done) => setTimeout(done, 50));
  }
  await image().decode();
  const { left, top, width, height } = image().getBoundingClientRect();
  return { left, top, width, height, pageWidth: innerWidth, pageHeight: innerHeight, zoom: devicePixelRatio };
`;

interface PictureBox {
  left: number;
  top: number;
  width: number;
  height: number;
  pageWidth: number;
  pageHeight: number;
  zoom: number;
}

/** The share of the crop's pixels within a few levels of `rgb`, from a capture of the X window. */
async function shareOfColour(shot: string, crop: string, rgb: readonly number[]): Promise<number> {
  const near = rgb.map((level, i) => `abs(${"rgb"[i]}*255-${level})<=3`).join(" && ");
  const share = await run("convert", [shot, "-crop", crop, "+repage", "-fx", near, "-format", "%[fx:mean]", "info:"]);
  return Number(share);
}

describe("a picture of the notes folder on the screen", () => {
  it("is painted by the web view into the window: the X window shows its colour where the image lies", async () => {
    const box = await app.session.run<PictureBox | null>(PICTURE_BOX);
    expect(box).not.toBeNull();
    if (box === null) return;
    expect([box.width, box.height, box.zoom]).toEqual([PICTURE.width, PICTURE.height, 1]);
    await mkdir(SCREENSHOTS, { recursive: true });
    const shot = join(SCREENSHOTS, "desktop-pictures-window.png");
    const window = await app.window();
    // The web view fills the window below its menu bar, so it ends at the window's bottom right corner.
    const painted = await waitFor("the picture's colour in the window", async () => {
      await run("import", ["-window", window, shot], { env: home.env });
      const [windowWidth, windowHeight] = (await run("identify", ["-format", "%w %h", shot])).split(" ").map(Number);
      const left = (windowWidth ?? 0) - box.pageWidth + Math.round(box.left) + INSET;
      const top = (windowHeight ?? 0) - box.pageHeight + Math.round(box.top) + INSET;
      const crop = `${box.width - 2 * INSET}x${box.height - 2 * INSET}+${left}+${top}`;
      const share = await shareOfColour(shot, crop, TEAL);
      return share === 1 ? share : undefined;
    });
    expect(painted).toBe(1);
    await writeFile(join(SCREENSHOTS, "desktop-pictures.png"), await app.session.screenshot());
  });
});
