import { spawn } from "node:child_process";
import { exitOf, stop } from "../../e2e/desktop/processes.ts";
import type { TestHome } from "../../e2e/desktop/test_home.ts";
import { EMPTY_PAGE } from "../paths.ts";

/** The empty page's window, shown and loaded. */
export interface EmptyPage {
  pid: number;
  /** When the page finished loading, in ms since the epoch. */
  loadedEpochMs: number;
  close(): Promise<void>;
}

/** Opens the empty page in a window of the given size and waits until it reports the page loaded. */
export async function openEmptyPage(home: TestHome, width: number, height: number): Promise<EmptyPage> {
  const child = spawn(EMPTY_PAGE, [String(width), String(height)], {
    env: home.env,
    stdio: ["ignore", "pipe", "inherit"],
  });
  const loaded = new Promise<number>((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const match = /^loaded (\d+)$/mu.exec(text);
      if (match) resolve(Number(match[1]));
    });
    void exitOf(child).then((code) => reject(new Error(`the empty page ended with ${code} before it loaded`)));
  });
  try {
    const loadedEpochMs = await loaded;
    return { pid: child.pid ?? 0, loadedEpochMs, close: () => stop(child) };
  } catch (error) {
    await stop(child);
    throw error;
  }
}
