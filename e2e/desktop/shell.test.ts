import { spawn } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  installRecordingBrowser,
  launchDirect,
  launchDriven,
  makeHome,
  pressKeysUntil,
  type DrivenApp,
} from "./desktop_app.ts";
import { APP_BINARY, SCREENSHOTS } from "./paths.ts";
import { exitOf, run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

let home: TestHome;

beforeAll(async () => {
  home = await makeHome();
});

afterAll(async () => {
  await home.remove();
});

describe("the driven application", () => {
  let app: DrivenApp;

  let browserRecord: string;

  beforeAll(async () => {
    browserRecord = await installRecordingBrowser(home);
    app = await launchDriven(home);
  });

  afterAll(async () => {
    await app.quit();
  });

  it("opens on the landing page and enters the application page through its link", async () => {
    const { session } = app;
    expect(await session.url()).toBe("velumark://localhost/index.html");
    expect(await session.title()).toBe("Velumark - A fast, local-first markdown editor");
    // Once its images are decoded and two frames passed, the page has been painted into the window.
    await session.run(`
      await Promise.all(Array.from(document.images, (image) => image.decode().catch(() => undefined)));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    await mkdir(SCREENSHOTS, { recursive: true });
    await run("import", ["-window", "root", "-trim", "+repage", join(SCREENSHOTS, "desktop-landing.png")], {
      env: home.env,
    });

    await session.click('a[href="/app/"]');
    await waitFor("the application page", async () =>
      (await session.url()) === "velumark://localhost/app/" ? true : undefined,
    );
    const spinner = await waitFor("the loading spinner", () =>
      session.run<boolean>(`return document.querySelector("#app .loading-spinner") !== null || undefined;`),
    );
    expect(spinner).toBe(true);
  });

  it("lets the page reach the host only through the bridge, within the permission set", async () => {
    const { session } = app;
    const refused = await session.run<unknown>(`
      return window.__VELUMARK__.invoke("app.version").then((v) => ({ value: v }), (e) => ({ error: e }));`);
    expect(refused).toEqual({ error: "Command app.version not allowed by ACL" });

    const unknown = await session.run<unknown>(`
      return window.__VELUMARK__.invoke("fs.no_such_operation", {}).then((v) => ({ value: v }), (e) => ({ error: e }));`);
    expect(unknown).toEqual({ error: "Command fs.no_such_operation not found" });

    // The same operation the bridge may ask for, sent without the launch token.
    const granted = await session.run<unknown>(`
      return window.__VELUMARK__.invoke("fs.exists", { path: "/" }).then((v) => ({ value: v }), (e) => ({ error: e }));`);
    expect(granted).not.toEqual({ error: "Command fs.exists not allowed by ACL" });
    const tokenless = await session.run<unknown>(`
      const response = await fetch("velumark://localhost/ipc/fs.exists", { method: "POST", body: JSON.stringify({ path: "/" }) });
      return { status: response.status, text: await response.text() };`);
    expect(tokenless).toEqual({ status: 400, text: "Command fs.exists not allowed by ACL" });
  });

  it("stays on its own pages and hands other addresses to the system browser", async () => {
    const { session } = app;
    await session.run(`
      const link = document.createElement("a");
      link.id = "outside";
      link.href = "https://example.org/elsewhere";
      link.target = "_blank";
      link.textContent = "elsewhere";
      // Above whatever the application shows, so the click reaches the link.
      link.style.cssText = "position: fixed; top: 0; left: 0; z-index: 2147483647; background: white";
      document.body.append(link);`);
    await session.click("#outside");
    const opened = await waitFor(
      "the system browser",
      async () => (await readFile(browserRecord, "utf8").catch(() => "")) || undefined,
    );
    expect(opened.trim()).toBe("https://example.org/elsewhere");

    await session.run(`location.href = "https://example.org/navigated";`);
    await session.run(`await new Promise((r) => setTimeout(r, 500));`);
    expect(await session.url()).toBe("velumark://localhost/app/");
    expect(await session.windowHandles()).toHaveLength(1);
  });

  it("keeps the window at 600 × 400 or more", async () => {
    await app.session.setWindowRect({ width: 300, height: 200 });
    const rect = await app.session.windowRect();
    expect(rect.width).toBeGreaterThanOrEqual(600);
    expect(rect.height).toBeGreaterThanOrEqual(400);
  });

  it("writes local storage and IndexedDB that the next run reads back", async () => {
    const written = await app.session.run<string>(`
      localStorage.setItem("velumark-probe", "kept");
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open("velumark-probe", 1);
        request.onupgradeneeded = () => request.result.createObjectStore("records");
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      await new Promise((resolve, reject) => {
        const tx = db.transaction("records", "readwrite");
        tx.objectStore("records").put("kept", "probe");
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
      db.close();
      return "written";`);
    expect(written).toBe("written");
  });
});

describe("a second run in the same home", () => {
  it("finds what the first run stored", async () => {
    const app = await launchDriven(home);
    try {
      await app.session.navigate("velumark://localhost/app/");
      const stored = await app.session.run<unknown>(`
        const db = await new Promise((resolve, reject) => {
          const request = indexedDB.open("velumark-probe", 1);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        const record = await new Promise((resolve) => {
          const get = db.transaction("records").objectStore("records").get("probe");
          get.onsuccess = () => resolve(get.result);
        });
        return { local: localStorage.getItem("velumark-probe"), indexed: record };`);
      expect(stored).toEqual({ local: "kept", indexed: "kept" });
    } finally {
      await app.quit();
    }
  });
});

describe("the packaged application", () => {
  it("stops with status 101 and says why when it cannot open its window", async () => {
    const child = spawn(APP_BINARY, [], {
      env: { ...home.env, DISPLAY: "", WAYLAND_DISPLAY: "" },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    expect(await exitOf(child)).toBe(101);
    expect(stderr).toMatch(/^error while running velumark application: /m);
  });

  it("opens a 1200 × 800 window titled Velumark and quits with status 0 on Ctrl+Q", async () => {
    const app = await launchDirect(APP_BINARY, home);
    const geometry = await xdotool(home, ["getwindowgeometry", "--shell", app.window]);
    expect(geometry).toContain("WIDTH=1200");
    expect(geometry).toContain("HEIGHT=800");
    expect((await xdotool(home, ["getwindowname", app.window])).trim()).toBe("Velumark");
    expect(await pressKeysUntil(home, app.window, "ctrl+q", app.exit)).toBe(0);
  });
});
