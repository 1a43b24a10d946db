import { spawn } from "node:child_process";
import { freePort, run, stop, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { WebDriverSession } from "./webdriver.ts";

/** A program that WebKitWebDriver started in a home, with the pid of its main process. */
export interface DrivenProcess {
  session: WebDriverSession;
  pid: number;
  /** Whether the program has ended within `timeoutMs`. */
  ended(timeoutMs: number): Promise<boolean>;
  /** Ends the session, which closes the program (killed if it lingers), then the driver. */
  quit(): Promise<void>;
  /** Ends the driver; the driver reaps the program, so it is ended only once the program is gone. */
  stopDriver(): Promise<void>;
}

/** Starts WebKitWebDriver on a free port and `binary` with `args` under it. */
export async function startDriven(home: TestHome, binary: string, args: readonly string[]): Promise<DrivenProcess> {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: home.env, stdio: "ignore" });
  const driverUrl = `http://127.0.0.1:${port}`;
  await waitFor("WebKitWebDriver", async () => ((await fetch(`${driverUrl}/status`)).ok ? true : undefined));
  const session = await WebDriverSession.create(driverUrl, {
    "webkitgtk:browserOptions": { binary, args },
  });
  const pid = Number((await run("pgrep", ["-P", String(driver.pid)])).trim().split("\n")[0]);
  const ended = (timeoutMs: number) =>
    waitFor("the driven application to end", async () => (isRunning(pid) ? undefined : true), timeoutMs).catch(
      () => false,
    );
  return {
    session,
    pid,
    ended,
    async quit() {
      await session.close();
      if (!(await ended(10_000))) process.kill(pid, "SIGKILL");
      await stop(driver);
    },
    stopDriver: () => stop(driver),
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
