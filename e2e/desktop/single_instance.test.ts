import { spawn } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import { APP_BINARY } from "./paths.ts";
import { exitOf, stop, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

let home: TestHome;
let app: DrivenApp | undefined;

beforeAll(async () => {
  home = await makeHome();
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

/** Starts the packaged binary over the home, as a user does from a terminal, and gives its exit status. */
async function startAgain(): Promise<number | null> {
  const child = spawn(APP_BINARY, [], { env: home.env, stdio: "ignore" });
  const timer = setTimeout(() => void stop(child), 30_000);
  const status = await exitOf(child);
  clearTimeout(timer);
  return status;
}

// With no window active, xdotool finds none and fails.
const activeWindow = () =>
  xdotool(home, ["getactivewindow"]).then(
    (id) => id.trim(),
    () => "none",
  );

describe("one instance over a home's settings", () => {
  it("hands a second start over to the running one, which raises its window and keeps its page and storage", async () => {
    app = await launchDriven(home);
    const { session } = app;
    await session.navigate("velumark://localhost/app/");
    expect(await session.run(pageReaches(`document.querySelector(".welcome-dialog")`))).toBe(true);
    await session.run(`localStorage.setItem("kept", "yes");`);
    const window = await app.window();
    await xdotool(home, ["windowminimize", "--sync", window]);
    await waitFor("the window to go", async () => ((await activeWindow()) !== window ? true : undefined));
    const config = join(home.env.XDG_DATA_HOME ?? "", "app.velumark", "config.json");
    const settings = await readFile(config, "utf8").catch(() => "none");

    expect(await startAgain()).toBe(0);
    await waitFor("the first window raised", async () => ((await activeWindow()) === window ? true : undefined));
    expect(await app.window()).toBe(window);
    expect(
      await session.run(`return [localStorage.getItem("kept"), !!document.querySelector(".welcome-dialog")];`),
    ).toEqual(["yes", true]);
    expect(await readFile(config, "utf8").catch(() => "none")).toBe(settings);
  });

  it("starts normally once the running one was killed", async () => {
    await mkdir(join(home.env.XDG_DATA_HOME ?? "", "app.velumark"), { recursive: true });
    process.kill(app?.pid ?? 0, "SIGKILL");
    await app?.quit();
    app = await launchDriven(home);
    await app.session.navigate("velumark://localhost/app/");
    expect(await app.session.run(`return localStorage.getItem("kept");`)).toBe("yes");
  });
});
