import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";

/** Runs xdotool on the home's display. */
export function xdotool(home: TestHome, args: string[]): Promise<string> {
  return run("xdotool", args, { env: home.env });
}

/** The X id of the visible main window of process `pid` once it is mapped; a process that did not start (no pid) has none. */
export function mainWindow(home: TestHome, pid: number | undefined): Promise<string> {
  return waitFor("the main window", async () => {
    const ids = await xdotool(home, ["search", "--onlyvisible", "--pid", String(pid), "--name", "^Velumark$"]);
    return ids.trim().split("\n")[0] || undefined;
  });
}
