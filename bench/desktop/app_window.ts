import type { TestHome } from "../../e2e/desktop/test_home.ts";
import { mainWindow, xdotool } from "../../e2e/desktop/x_windows.ts";
import type { BenchApp } from "./driven_app.ts";

/** The application's main window: its X id and outer size. */
export async function appWindow(home: TestHome, app: BenchApp): Promise<{ id: string; width: number; height: number }> {
  const id = await mainWindow(home, app.pid);
  const shape = await xdotool(home, ["getwindowgeometry", "--shell", id]);
  const field = (name: string): number => Number(new RegExp(`^${name}=(\\d+)$`, "mu").exec(shape)?.[1]);
  return { id, width: field("WIDTH"), height: field("HEIGHT") };
}
