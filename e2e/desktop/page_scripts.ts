import { expect } from "vitest";
import { pressKeys, type DrivenApp } from "./desktop_app.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";
import { xdotool } from "./x_windows.ts";

/** Runs `condition` (a page expression) until it holds; false when it never did. */
export function pageReaches(condition: string): string {
  return `
    const deadline = Date.now() + 20000;
    while (!(${condition})) {
      if (Date.now() > deadline) return false;
      await new Promise((done) => setTimeout(done, 50));
    }
    return true;`;
}

/** Runs a host operation from the page through the bridge; a string payload goes as UTF-8 bytes; failures come back as `{ error }`. */
export function invokeInPage(
  session: WebDriverSession,
  operation: string,
  args: unknown,
  headers?: Record<string, string>,
): Promise<unknown> {
  return session.run(
    `const [operation, payload, headers] = args;
     const body = typeof payload === "string" ? new TextEncoder().encode(payload) : payload;
     return window.__VELUMARK__.invoke(operation, body, headers ? { headers } : undefined).then(
       (value) => ({ value: value instanceof ArrayBuffer ? new TextDecoder().decode(value) : value }),
       (error) => ({ error }));`,
    operation,
    args,
    headers ?? null,
  );
}

/** Asks the host for a folder through the bridge as the interface does, and picks `folder` in the dialog by typing its path; gives what the page's call settled with, `{ value }` or `{ error }`. */
export async function pickInFolderDialog(home: TestHome, session: WebDriverSession, folder: string): Promise<unknown> {
  await session.run(`
    window.pickedFolder = window.__VELUMARK__.invoke("dialog.open", {
      options: { directory: true, multiple: false, title: "Select Notes Folder" },
    }).then((value) => ({ value }), (error) => ({ error }));`);
  const dialog = await waitFor(
    "the folder dialog",
    async () =>
      (await xdotool(home, ["search", "--onlyvisible", "--name", "^Select Notes Folder$"])).trim() || undefined,
  );
  const chosen = session.run<unknown>(`return await window.pickedFolder;`);
  await pressKeys(home, dialog, "ctrl+l");
  await xdotool(home, ["type", "--delay", "20", `${folder}/`]);
  await xdotool(home, ["key", "Return"]);
  return chosen;
}

/** On the application page reopening its last folder: opens the first card in the editor and puts the caret at the end of its text. */
export async function openFirstCardAtTheEnd(home: TestHome, app: DrivenApp): Promise<void> {
  const { session } = app;
  await session.navigate("velumark://localhost/app/");
  expect(await session.run(pageReaches(`document.querySelector(".snippet-card .card-content p")`))).toBe(true);
  await session.click('.snippet-card [title="Edit"]');
  expect(await session.run(pageReaches(`document.querySelector(".floating-editor .cm-content")`))).toBe(true);
  await session.click(".floating-editor .cm-content");
  // Real key presses, through the window system, to this application's window: another test's may share the name.
  await pressKeys(home, await app.window(), "End");
}
