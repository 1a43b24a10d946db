import { beforeAll, describe, expect, it } from "vitest";
import { CONTENT_DATE, CONTENT_LAYOUT, CONTENT_NOTES, EXPECTED_LAYOUT } from "../card_content.ts";
import { EXPECTED_FOLDER_IMAGES, FOLDER_FILES, FOLDER_IMAGES_NOTE, FOLDER_IMAGES_SHOWN } from "../folder_images.ts";
import { firstStart, openMainLayout, PICKER_SCRIPT, type Note } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    /** Lets the held read of the note "Tall image" go on. */
    releaseTallImage?: () => void;
  }
}

// Holds the read of the note "Tall image" until the test lets it go.
const HOLD_TALL_IMAGE = `
  const arrayBuffer = Blob.prototype.arrayBuffer;
  const released = new Promise((resolve) => (window.releaseTallImage = resolve));
  Blob.prototype.arrayBuffer = async function () {
    if (String(this.name).includes("Tall image")) await released;
    return arrayBuffer.call(this);
  };
`;

// Newest first: the tall image's card, the card under it, then enough cards to scroll the first two away.
const TALL_IMAGE = `![tall](data:image/svg+xml;base64,${Buffer.from(
  `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="2000"><rect width="100%" height="100%" fill="#963"/></svg>`,
).toString("base64")})`;
const FEED: Note[] = [
  ...Array.from({ length: 30 }, (_, i) => ({
    name: `2024-06-01 Filler ${String(i).padStart(2, "0")}.md`,
    text: "A filler note\n\nof two paragraphs",
  })),
  { name: "2024-06-02 Under the image.md", text: "The card under the tall image" },
  { name: "2024-06-02 Tall image.md", text: TALL_IMAGE },
  ...[...CONTENT_NOTES, FOLDER_IMAGES_NOTE].map((note) => ({
    name: `${CONTENT_DATE} ${note.title}.md`,
    text: note.text,
  })),
];

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, HOLD_TALL_IMAGE] });

beforeAll(async () => {
  await firstStart(web.page, web.server.origin, FEED);
  await web.page.evaluate(
    async (files) => {
      const root = await navigator.storage.getDirectory();
      await (await root.getFileHandle("diagram.png", { create: true })).createWritable().then(async (stream) => {
        await stream.write(Uint8Array.from(atob(files[0]?.base64 ?? ""), (c) => c.charCodeAt(0)));
        await stream.close();
      });
      for (const { path, base64 } of files) {
        let folder = await root.getDirectoryHandle("notes");
        const names = path.split("/");
        for (const name of names.slice(0, -1)) folder = await folder.getDirectoryHandle(name, { create: true });
        const stream = await (await folder.getFileHandle(names.at(-1) ?? "", { create: true })).createWritable();
        await stream.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        await stream.close();
      }
    },
    FOLDER_FILES.map((file) => ({ path: file.path, base64: file.bytes.toString("base64") })),
  );
  await openMainLayout(web.page, web.server.origin);
});

const feed = () => web.page.locator(".content-panel-inner");
const frames = () =>
  web.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const topOf = (title: string) =>
  feed().evaluate((area, title) => {
    const card = [...area.querySelectorAll(".snippet-card")].find(
      (element) => element.querySelector(".card-title")?.textContent === title,
    );
    return card ? Math.round(card.getBoundingClientRect().top - area.getBoundingClientRect().top) : null;
  }, title);

describe("content wider than a card, and images the page does not load", () => {
  it("keeps the feed from scrolling sideways, fits images, boxes tables and shows an unloaded image's alt text", async () => {
    expect(await web.page.evaluate(`(async () => { ${CONTENT_LAYOUT} })()`)).toEqual(EXPECTED_LAYOUT);
  });

  it("shows the pictures of the notes folder from object URLs, and the rest as their alt text and address", async () => {
    expect(await web.page.evaluate(`(async () => { ${FOLDER_IMAGES_SHOWN} })()`)).toEqual(EXPECTED_FOLDER_IMAGES);
  });

  it("keeps the card at the top of the view in place when an image above it loads and the card holding it grows", async () => {
    await web.page.locator(".snippet-list .snippet-title", { hasText: "Under the image" }).click();
    await expect.poll(() => topOf("Under the image")).toBe(16);
    await frames();
    const before = (await topOf("Under the image")) ?? NaN;
    expect([
      before,
      await web.page.locator(".snippet-card", { hasText: "Tall image" }).locator(".loading").count(),
    ]).toEqual([16, 1]);

    await web.page.evaluate(() => window.releaseTallImage?.());
    await expect
      .poll(() => web.page.locator(".snippet-card img[alt=tall]").evaluate((image: HTMLImageElement) => image.complete))
      .toBe(true);
    for (let i = 0; i < 3; i++) await frames();
    expect(Math.abs(((await topOf("Under the image")) ?? NaN) - before)).toBeLessThanOrEqual(1);
  });
});
