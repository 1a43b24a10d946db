import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CONTENT_DATE, CONTENT_LAYOUT, CONTENT_NOTES, EXPECTED_LAYOUT } from "../card_content.ts";
import { launchOnNotesFolder, type DrivenApp } from "./desktop_app.ts";
import type { TestHome } from "./test_home.ts";

let home: TestHome;
let app: DrivenApp;

beforeAll(async () => {
  ({ home, app } = await launchOnNotesFolder(async (folder) => {
    for (const note of CONTENT_NOTES) await writeFile(join(folder, `${CONTENT_DATE} ${note.title}.md`), note.text);
  }));
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("content wider than a card, and images the page does not load, in the desktop window", () => {
  it("keeps the feed from scrolling sideways, fits images, boxes tables and shows an unloaded image's alt text", async () => {
    expect(await app.session.run(CONTENT_LAYOUT)).toEqual(EXPECTED_LAYOUT);
  });
});
