import { spawn, type ChildProcess } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { inject } from "vitest";
import { startDriven } from "./driven_process.ts";
import { TEST_APP_BINARY } from "./paths.ts";
import { exitOf, stop } from "./processes.ts";
import { makeThrowAwayHome, type TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";
import { mainWindow, xdotool } from "./x_windows.ts";

/** A throw-away home on the run's display. */
export function makeHome(): Promise<TestHome> {
  return makeThrowAwayHome(inject("display"));
}

/** The test flavour of the application, driven through WebKitWebDriver. */
export interface DrivenApp {
  session: WebDriverSession;
  /** The pid of its main process. */
  pid: number;
  /** The X id of its main window. */
  window(): Promise<string>;
  /** Ends the session, which closes the application. */
  quit(): Promise<void>;
  /** Quits through the application menu's key, as a user would, and ends the driver. */
  quitWithKeys(): Promise<void>;
}

export async function launchDriven(home: TestHome): Promise<DrivenApp> {
  const app = await startDriven(home, TEST_APP_BINARY, []);
  return {
    session: app.session,
    pid: app.pid,
    window: () => mainWindow(home, app.pid),
    quit: () => app.quit(),
    async quitWithKeys() {
      const window = await mainWindow(home, app.pid);
      const ended = await pressKeysUntil(home, window, "ctrl+q", app.ended(15_000));
      await app.stopDriver();
      if (!ended) throw new Error("the application did not quit on Ctrl+Q");
    },
  };
}

/** An application process started directly, as a user starts it. */
export interface StartedApp {
  process: ChildProcess;
  window: string;
  exit: Promise<number | null>;
}

export async function launchDirect(binary: string, home: TestHome): Promise<StartedApp> {
  const child = spawn(binary, [], { env: home.env, stdio: ["ignore", "inherit", "inherit"] });
  const exit = exitOf(child);
  try {
    const window = await mainWindow(home, child.pid);
    return { process: child, window, exit };
  } catch (error) {
    await stop(child);
    throw error;
  }
}

/** Sends a key chord to the window; keys reach a window only once it has the focus. */
export async function pressKeys(home: TestHome, window: string, keys: string): Promise<void> {
  await xdotool(home, ["windowactivate", "--sync", window]);
  await xdotool(home, ["windowfocus", "--sync", window]);
  await xdotool(home, ["key", "--clearmodifiers", keys]);
}

/** Opens a menu of the menu bar by its mnemonic chord (Alt+E: Edit) and presses `keys` in it, as a user picks an item. */
export async function useMenu(home: TestHome, window: string, menu: string, keys: string[]): Promise<void> {
  await pressKeys(home, window, menu);
  for (const key of keys) await xdotool(home, ["key", key]);
}

/**
 * Presses the chord until `outcome` settles: a freshly mapped window may not hold the
 * keyboard focus yet when the first press arrives, and the window manager can take it back.
 */
export async function pressKeysUntil<T>(home: TestHome, window: string, keys: string, outcome: Promise<T>): Promise<T> {
  let settled = false;
  const result = outcome.finally(() => (settled = true));
  for (let attempt = 0; attempt < 10 && !settled; attempt++) {
    await pressKeys(home, window, keys).catch(() => undefined);
    await Promise.race([result, new Promise((resolve) => setTimeout(resolve, 1500))]);
  }
  return result;
}

/** Writes the home's "config.json" as an earlier run left it with `folder` last open, so start-up reopens it. */
export async function rememberLastFolder(home: TestHome, folder: string, lastOpened: number): Promise<void> {
  const appData = join(home.env.XDG_DATA_HOME ?? "", "app.velumark");
  await mkdir(appData, { recursive: true });
  await writeFile(
    join(appData, "config.json"),
    JSON.stringify({ recentFolders: [{ name: "Notes", path: folder, lastOpened }], lastFolderPath: folder }),
  );
}

/**
 * Makes a recording script the home's default web browser, so a test can see which
 * addresses the application handed to the system browser.
 */
export async function installRecordingBrowser(home: TestHome): Promise<string> {
  const record = join(home.path, "opened-in-browser.txt");
  const script = join(home.path, "record-browser.sh");
  await writeFile(script, `#!/bin/sh\necho "$1" >> "${record}"\n`, { mode: 0o755 });
  const applications = join(home.env.XDG_DATA_HOME ?? "", "applications");
  await mkdir(applications, { recursive: true });
  await writeFile(
    join(applications, "recording-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recording Browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await writeFile(
    join(home.env.XDG_CONFIG_HOME ?? "", "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\nx-scheme-handler/https=recording-browser.desktop\n",
  );
  return record;
}

/** A new home whose "Notes" folder, filled by `fill`, the app reopens at its start, with the application page open. */
export async function launchOnNotesFolder(
  fill: (folder: string, home: TestHome) => Promise<void>,
): Promise<{ home: TestHome; folder: string; app: DrivenApp }> {
  const home = await makeHome();
  const folder = join(home.path, "Notes");
  await mkdir(folder);
  await fill(folder, home);
  await rememberLastFolder(home, folder, Date.now());
  const app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  return { home, folder, app };
}
