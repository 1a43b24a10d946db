import { mkdir, symlink, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CONTENT_DATE } from "../card_content.ts";
import { EXPECTED_FOLDER_IMAGES, FOLDER_FILES, FOLDER_IMAGES_NOTE, FOLDER_IMAGES_SHOWN } from "../folder_images.ts";
import { launchOnNotesFolder, type DrivenApp } from "./desktop_app.ts";
import type { TestHome } from "./test_home.ts";

let home: TestHome;
let app: DrivenApp;

beforeAll(async () => {
  ({ home, app } = await launchOnNotesFolder(async (folder, home) => {
    await writeFile(join(folder, `${CONTENT_DATE} ${FOLDER_IMAGES_NOTE.title}.md`), FOLDER_IMAGES_NOTE.text);
    for (const file of FOLDER_FILES) {
      await mkdir(dirname(join(folder, file.path)), { recursive: true });
      await writeFile(join(folder, file.path), file.bytes);
    }
    // Beside the folder, where "../diagram.png" would lead, and a link into the folder that points there.
    await writeFile(join(home.path, "diagram.png"), FOLDER_FILES[0]?.bytes ?? "");
    await symlink(join(home.path, "diagram.png"), join(folder, "linked out.png"));
    await writeFile(
      join(folder, `${CONTENT_DATE} Linked out.md`),
      "![linked](<linked out.png>) ![file](file:///etc/hosts)",
    );
  }));
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("pictures of the notes folder in the desktop window", () => {
  it("shows them from object URLs, and the rest as their alt text and address", async () => {
    expect(await app.session.run(FOLDER_IMAGES_SHOWN)).toEqual(EXPECTED_FOLDER_IMAGES);
  });

  it("shows a link that leads out of the folder, and a file: address, as placeholders", async () => {
    const shown = await app.session.run(`
      const deadline = Date.now() + 30000;
      const body = () => [...document.querySelectorAll(".snippet-card")]
        .find((card) => card.querySelector(".card-title").textContent === "Linked out")?.querySelector(".card-content");
      while (!body() || body().querySelector(".loading, img[data-folder-image]")) {
        if (Date.now() > deadline) return null;
        await new Promise((done) => setTimeout(done, 50));
      }
      return [body().querySelectorAll("img").length, [...body().querySelectorAll(".image-placeholder")].map((p) => p.textContent)];
    `);
    expect(shown).toEqual([0, ["linked linked%20out.png", "file file:///etc/hosts"]]);
  });
});
