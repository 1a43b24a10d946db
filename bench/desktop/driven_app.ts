import { spawn } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { freePort, run, stop, waitFor } from "../../e2e/desktop/processes.ts";
import { WebDriverSession } from "../../e2e/desktop/webdriver.ts";
import { TEST_APP_BINARY } from "../paths.ts";

const POLL_MS = 250;

/** A throw-away home with its own XDG folders on the benchmark's display. */
export interface BenchHome {
  path: string;
  env: NodeJS.ProcessEnv;
  remove(): Promise<void>;
}

export async function makeBenchHome(display: string): Promise<BenchHome> {
  const path = await mkdtemp(join(tmpdir(), "velumark-bench-"));
  const xdg = { XDG_DATA_HOME: join(path, ".local/share"), XDG_CONFIG_HOME: join(path, ".config"), XDG_CACHE_HOME: join(path, ".cache") };
  await Promise.all(Object.values(xdg).map((dir) => mkdir(dir, { recursive: true })));
  const env = { ...process.env, ...xdg, HOME: path, DISPLAY: display, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" };
  return { path, env, remove: () => rm(path, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 }) };
}

/** The test flavour of the application (or another program the driver can run) under WebDriver, with the pid of its main process. */
export interface BenchApp {
  session: WebDriverSession;
  pid: number;
  /** Runs `body` in the page without holding a WebDriver command open, for work longer than a command may take. */
  runLong<T>(body: string, ...args: unknown[]): Promise<T>;
  quit(): Promise<void>;
}

export async function launchBenchApp(home: BenchHome, binary = TEST_APP_BINARY, args: readonly string[] = []): Promise<BenchApp> {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: home.env, stdio: "ignore" });
  const driverUrl = `http://127.0.0.1:${port}`;
  await waitFor("WebKitWebDriver", async () => ((await fetch(`${driverUrl}/status`)).ok ? true : undefined));
  const session = await WebDriverSession.create(driverUrl, {
    "webkitgtk:browserOptions": { binary, args },
  });
  const pid = Number((await run("pgrep", ["-P", String(driver.pid)])).trim().split("\n")[0]);
  return {
    session,
    pid,
    async runLong<T>(body: string, ...args: unknown[]): Promise<T> {
      await session.run(
        `window.__benchOutcome = undefined;
         (async (...args) => { ${body} })(...args).then((value) => (window.__benchOutcome = { value }), (e) => (window.__benchOutcome = { thrown: String(e) }));`,
        ...args,
      );
      for (;;) {
        await new Promise((resolve) => setTimeout(resolve, POLL_MS));
        const outcome = await session.run<{ value?: T; thrown?: string } | null>(`return window.__benchOutcome ?? null;`);
        if (outcome?.thrown !== undefined) throw new Error(outcome.thrown);
        if (outcome) return outcome.value as T;
      }
    },
    async quit() {
      await session.close();
      await waitFor("the application to end", async () => (isRunning(pid) ? undefined : true), 10_000).catch(() => process.kill(pid, "SIGKILL"));
      await stop(driver);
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
