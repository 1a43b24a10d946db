import { spawn, type ChildProcess } from "node:child_process";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inject } from "vitest";
import { TEST_APP_BINARY } from "./paths.ts";
import { exitOf, freePort, run, stop, waitFor } from "./processes.ts";
import { WebDriverSession } from "./webdriver.ts";

/** A throw-away home with its own XDG folders, so a run never touches the real user's files. */
export interface TestHome {
  path: string;
  env: NodeJS.ProcessEnv;
  remove(): Promise<void>;
}

export async function makeHome(): Promise<TestHome> {
  const path = await mkdtemp(join(tmpdir(), "velumark-home-"));
  const xdg = { XDG_DATA_HOME: join(path, ".local/share"), XDG_CONFIG_HOME: join(path, ".config"), XDG_CACHE_HOME: join(path, ".cache") };
  await Promise.all(Object.values(xdg).map((dir) => mkdir(dir, { recursive: true })));
  const env = { ...process.env, ...xdg, HOME: path, DISPLAY: inject("display"), GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" };
  // The web view's helper processes may still flush caches for a moment after the application ended.
  return { path, env, remove: () => rm(path, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 }) };
}

/** The test flavour of the application, driven through WebKitWebDriver. */
export interface DrivenApp {
  session: WebDriverSession;
  /** Ends the session, which closes the application. */
  quit(): Promise<void>;
  /** Quits through the application menu's key, as a user would, and ends the driver. */
  quitWithKeys(): Promise<void>;
}

export async function launchDriven(home: TestHome): Promise<DrivenApp> {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: home.env, stdio: "ignore" });
  const driverUrl = `http://127.0.0.1:${port}`;
  await waitFor("WebKitWebDriver", async () => ((await fetch(`${driverUrl}/status`)).ok ? true : undefined));
  const session = await WebDriverSession.create(driverUrl, {
    "webkitgtk:browserOptions": { binary: TEST_APP_BINARY, args: [] },
  });
  const appPid = Number((await run("pgrep", ["-P", String(driver.pid)])).trim().split("\n")[0]);
  // The driver reaps the application, so it stays until the application is gone.
  const appEnded = async (timeoutMs: number) =>
    waitFor("the driven application to end", async () => (isRunning(appPid) ? undefined : true), timeoutMs).catch(() => false);
  return {
    session,
    async quit() {
      await session.close();
      if (!(await appEnded(10_000))) process.kill(appPid, "SIGKILL");
      await stop(driver);
    },
    async quitWithKeys() {
      const window = await waitFor("the main window", async () => {
        const ids = await xdotool(home, ["search", "--onlyvisible", "--pid", String(appPid), "--name", "^Velumark$"]);
        return ids.trim().split("\n")[0] || undefined;
      });
      const ended = await pressKeysUntil(home, window, "ctrl+q", appEnded(15_000));
      await stop(driver);
      if (!ended) throw new Error("the application did not quit on Ctrl+Q");
    },
  };
}

function isRunning(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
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
    const window = await waitFor("the main window", async () => {
      const ids = await xdotool(home, ["search", "--onlyvisible", "--pid", String(child.pid), "--name", "^Velumark$"]);
      return ids.trim().split("\n")[0] || undefined;
    });
    return { process: child, window, exit };
  } catch (error) {
    await stop(child);
    throw error;
  }
}

export function xdotool(home: TestHome, args: string[]): Promise<string> {
  return run("xdotool", args, { env: home.env });
}

/** Sends a key chord to the window; keys reach a window only once it has the focus. */
export async function pressKeys(home: TestHome, window: string, keys: string): Promise<void> {
  await xdotool(home, ["windowactivate", "--sync", window]);
  await xdotool(home, ["windowfocus", "--sync", window]);
  await xdotool(home, ["key", "--clearmodifiers", keys]);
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
  await writeFile(join(appData, "config.json"), JSON.stringify({ recentFolders: [{ name: "Notes", path: folder, lastOpened }], lastFolderPath: folder }));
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
