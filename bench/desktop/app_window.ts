import { run, waitFor } from "../../e2e/desktop/processes.ts";
import type { BenchApp, BenchHome } from "./driven_app.ts";

/** Runs xdotool on the home's display. */
export const xdotool = (home: BenchHome, args: string[]): Promise<string> => run("xdotool", args, { env: home.env });

/** The application's main window: its X id and outer size. */
export async function appWindow(home: BenchHome, app: BenchApp): Promise<{ id: string; width: number; height: number }> {
  const id = await waitFor("the main window", async () => (await xdotool(home, ["search", "--onlyvisible", "--pid", String(app.pid), "--name", "^Velumark$"])).trim().split("\n")[0] || undefined);
  const shape = await xdotool(home, ["getwindowgeometry", "--shell", id]);
  const field = (name: string): number => Number(new RegExp(`^${name}=(\\d+)$`, "mu").exec(shape)?.[1]);
  return { id, width: field("WIDTH"), height: field("HEIGHT") };
}
