import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { png } from "../folder_images.ts";
import { launchOnNotesFolder, type DrivenApp } from "./desktop_app.ts";
import type { TestHome } from "./test_home.ts";

// The pictured note is the newest, so it heads the feed; the logs below it are enough to scroll it out of the drawn band.
const PICTURED = { name: "2024-07-01 Pictured.md", text: "![chart](chart.png)" };
const LOGS = 60;

let home: TestHome;
let app: DrivenApp;

beforeAll(async () => {
  ({ home, app } = await launchOnNotesFolder(async (folder) => {
    await writeFile(join(folder, PICTURED.name), PICTURED.text);
    await writeFile(join(folder, "chart.png"), png(40, 30));
    for (let i = 0; i < LOGS; i++) {
      const day = new Date(Date.UTC(2024, 4, 1 + i)).toISOString().slice(0, 10);
      await writeFile(join(folder, `${day} Log ${i}.md`), `Entry ${i}\n\ncalm water\n\nlight wind`);
    }
  }));
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

// Waits for the chart to show, scrolls its card out of the feed, and reports what the element it had keeps.
const SCROLLED_AWAY = `
  const deadline = Date.now() + 30000;
  const until = async (ready) => {
    while (!ready()) {
      if (Date.now() > deadline) throw new Error("timed out");
      await new Promise((done) => setTimeout(done, 50));
    }
  };
  const chart = () => document.querySelector('.card-content img[alt="chart"]');
  const shown = () => chart()?.src.startsWith("blob:") && chart().complete && chart().naturalWidth > 0;
  await until(shown);
  const image = chart();
  const url = image.src;
  const area = document.querySelector(".content-panel-inner");
  area.scrollTop = area.scrollHeight;
  await until(() => !image.isConnected);
  const away = { src: image.getAttribute("src"), readable: await fetch(url).then(() => true, () => false) };
  area.scrollTop = 0;
  await until(shown);
  return { away, back: chart().naturalWidth };
`;

describe("a card with a picture of the notes folder that leaves the feed", () => {
  it("takes the picture from its image element and lets its object URL go; back in view, the card shows it anew", async () => {
    expect(await app.session.run(SCROLLED_AWAY)).toEqual({ away: { src: null, readable: false }, back: 40 });
  });
});
