import { spawn, type ChildProcess } from "node:child_process";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { run, stop, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

type Rect = { x: number; y: number; width: number; height: number };

let home: TestHome;
let panel: ChildProcess;

/**
 * A panel along the top of the screen, as most desktops have: a maximized window then starts below
 * it rather than at the screen's corner, where the shell hears no move at all.
 */
async function startTopPanel(): Promise<ChildProcess> {
  const child = spawn("xmessage", ["-name", "velumark-top-panel", "-geometry", "300x30+0+0", "panel"], {
    env: home.env,
    stdio: "ignore",
  });
  const window = await waitFor(
    "the panel",
    async () =>
      (await xdotool(home, ["search", "--onlyvisible", "--classname", "velumark-top-panel"])).trim().split("\n")[0] ||
      undefined,
  );
  await run("xprop", ["-id", window, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", "0, 0, 40, 0"], {
    env: home.env,
  });
  await waitFor("the panel's reserved space", async () =>
    (await run("xprop", ["-root", "_NET_WORKAREA"], { env: home.env })).includes("= 0, 40,") ? true : undefined,
  );
  return child;
}

beforeAll(async () => {
  home = await makeHome();
  panel = await startTopPanel();
});

afterAll(async () => {
  await stop(panel);
  await home.remove();
});

async function savedMain(): Promise<Record<string, number | boolean>> {
  const file = join(home.env.XDG_CONFIG_HOME ?? "", "app.velumark", ".window-state.json");
  return JSON.parse(await readFile(file, "utf8")).main;
}

/** The window's rectangle once it is larger than `normal` in both directions: maximized. */
function maximizedOver(app: DrivenApp, normal: Rect): Promise<Rect> {
  return waitFor("the maximized window", async () => {
    const rect = await app.session.windowRect();
    return rect.width > normal.width && rect.height > normal.height ? rect : undefined;
  });
}

describe("a maximized window across restarts", () => {
  it("keeps the normal place and size behind the maximized window, and un-maximizes back to them", async () => {
    const first = await launchDriven(home);
    await first.session.setWindowRect({ x: 140, y: 90, width: 900, height: 650 });
    const placed = await first.session.windowRect();
    await first.quitWithKeys();
    const normal = await savedMain();
    expect(normal).toMatchObject({ width: placed.width, height: placed.height, maximized: false });

    // Maximized by the user, then quit: the normal window stays behind the maximized one.
    const second = await launchDriven(home);
    await second.session.maximizeWindow();
    await maximizedOver(second, placed);
    await second.quitWithKeys();
    const behind = { width: normal.width, height: normal.height, prev_x: normal.x, prev_y: normal.y, maximized: true };
    expect(await savedMain()).toMatchObject(behind);

    // Opened maximized by the restore, then quit at once: the restore's own moves are not the user's.
    const third = await launchDriven(home);
    await maximizedOver(third, placed);
    await third.quitWithKeys();
    expect(await savedMain()).toMatchObject(behind);

    // Un-maximized after a restart: back where the window was before it was maximized.
    const fourth = await launchDriven(home);
    await maximizedOver(fourth, placed);
    await fourth.session.setWindowRect({});
    const back = await waitFor("the normal window", async () => {
      const rect = await fourth.session.windowRect();
      return rect.width === placed.width && rect.height === placed.height ? rect : undefined;
    }).catch(() => fourth.session.windowRect());
    expect(back).toEqual(placed);
    await fourth.quitWithKeys();
    expect(await savedMain()).toMatchObject({
      x: normal.x,
      y: normal.y,
      width: normal.width,
      height: normal.height,
      maximized: false,
    });
  });
});
