import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "vitest";
import { pageReaches } from "./page_scripts.ts";
import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";
import { xdotool } from "./x_windows.ts";

// The spelling underline is red; the dark theme draws nothing else that red under the editor's white text.
const UNDERLINE_RED = "r>0.55 && g<0.35 && b<0.35";

/** The box of the first `part` of the floating editor's text, in CSS pixels of the view. */
function boxOf(session: WebDriverSession, part: string) {
  return session.run<{ left: number; top: number; width: number; height: number } | null>(
    `const [part] = args;
     const content = document.querySelector(".floating-editor .cm-content");
     const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT);
     for (let node = walker.nextNode(); node; node = walker.nextNode()) {
       const at = node.textContent.indexOf(part);
       if (at < 0) continue;
       const range = document.createRange();
       range.setStart(node, at);
       range.setEnd(node, at + part.length);
       const { left, top, width, height } = range.getBoundingClientRect();
       return { left, top, width, height };
     }
     return null;`,
    part,
  );
}

/** How many red pixels of the web view's spelling underline lie under `part` of the editor's text as drawn now. */
export async function spellingMarkPixels(session: WebDriverSession, part: string): Promise<number> {
  const box = await boxOf(session, part);
  if (box === null) throw new Error(`no "${part}" in the editor's text`);
  const folder = await mkdtemp(join(tmpdir(), "velumark-spelling-"));
  try {
    const shot = join(folder, "view.png");
    await writeFile(shot, await session.screenshot());
    // The line's box ends below the text's descent, where the underline is drawn.
    const crop = `${Math.ceil(box.width)}x${Math.ceil(box.height) + 4}+${Math.floor(box.left)}+${Math.floor(box.top)}`;
    const count = await run("convert", [
      shot,
      "-crop",
      crop,
      "+repage",
      "-fx",
      UNDERLINE_RED,
      "-format",
      "%[fx:round(mean*w*h)]",
      "info:",
    ]);
    return Number(count);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

/** Waits until `part` of the editor's text is marked as misspelt. */
export const marked = (session: WebDriverSession, part: string) =>
  waitFor(`the mark under "${part}"`, async () => ((await spellingMarkPixels(session, part)) > 0 ? true : undefined));

/** Types lines into the editor as a user would and waits until its last line ends with the last one and is drawn. */
export async function typeInEditor(home: TestHome, session: WebDriverSession, ...lines: string[]): Promise<void> {
  for (const [index, line] of lines.entries()) {
    if (index > 0) await xdotool(home, ["key", "Return"]);
    await xdotool(home, ["type", "--delay", "30", line]);
  }
  const lastLine = JSON.stringify(lines.at(-1));
  const shown = `document.querySelector(".floating-editor .cm-line:last-child")?.textContent.endsWith(${lastLine})`;
  expect(await session.run(pageReaches(shown))).toBe(true);
  await session.run(`await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));`);
}
