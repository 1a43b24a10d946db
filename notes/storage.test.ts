import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MobileShell } from "./storage.ts";

type StorageModule = typeof import("./storage.ts");

let storage: StorageModule;

// Each test starts from a page that has not chosen its backend yet.
beforeEach(async () => {
  vi.resetModules();
  storage = await import("./storage.ts");
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const desktopWindow = (invoke: (cmd: string, args?: unknown) => Promise<unknown> = async () => null) => ({
  __VELUMARK__: { invoke },
});
const mobileWindow = (native: boolean) => ({
  __VELUMARK_MOBILE__: { isNativePlatform: () => native } satisfies MobileShell,
});

describe("detectPlatform", () => {
  it.each<{ name: string; window: object | undefined; platform: string }>([
    { name: "no window", window: undefined, platform: "web" },
    { name: "a plain browser window", window: {}, platform: "web" },
    { name: "the desktop host's request channel", window: desktopWindow(), platform: "desktop" },
    { name: "a mobile shell running natively", window: mobileWindow(true), platform: "mobile" },
    { name: "a mobile shell in a browser", window: mobileWindow(false), platform: "web" },
    {
      name: "both the desktop channel and a mobile shell",
      window: { ...mobileWindow(true), ...desktopWindow() },
      platform: "desktop",
    },
  ])("answers $platform for $name", ({ window, platform }) => {
    vi.stubGlobal("window", window);
    expect(storage.detectPlatform()).toBe(platform);
  });
});

describe("choosing the backend", () => {
  it("fails every snippet operation before getStorage", async () => {
    const { SnippetService } = await import("./snippet_service.ts");
    const service = new SnippetService("/home/user/Notes");
    const message = "Storage not initialized. Call getStorage() first.";
    expect(() => storage.currentStorage()).toThrow(message);
    expect(() => service.name()).toThrow(message);
    await expect(service.listSnippetRecords()).rejects.toThrow(message);
    await expect(service.readSnippet({ date: "2024-05-01", title: "Plan" })).rejects.toThrow(message);
    await expect(service.createSnippet()).rejects.toThrow(message);
  });

  it("takes the desktop backend inside the host, once, even for overlapping first calls", async () => {
    vi.stubGlobal("window", desktopWindow());
    const [first, second] = await Promise.all([storage.getStorage(), storage.getStorage()]);
    const { DesktopStorageBackend } = await import("./desktop_storage_backend.ts");
    expect(first).toBeInstanceOf(DesktopStorageBackend);
    expect(second).toBe(first);
    expect(storage.currentStorage()).toBe(first);

    vi.stubGlobal("window", {});
    expect(await storage.getStorage()).toBe(first);
  });

  it.each<{ name: string; window: object; warning: string[][] }>([
    { name: "a plain browser", window: {}, warning: [] },
    {
      name: "a mobile shell",
      window: mobileWindow(true),
      warning: [["[Storage] Mobile backend not yet implemented, using web backend"]],
    },
  ])("takes the web backend in $name", async ({ window, warning }) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.stubGlobal("window", window);
    const { WebStorageBackend } = await import("./web_storage_backend.ts");
    expect(await storage.getStorage()).toBeInstanceOf(WebStorageBackend);
    await storage.getStorage();
    expect(warn.mock.calls).toEqual(warning);
  });

  it.each<{ name: string; window: object; supported: boolean }>([
    { name: "inside the desktop host", window: desktopWindow(), supported: true },
    {
      name: "in a browser with a directory picker",
      window: { showDirectoryPicker: () => Promise.reject(new Error("unused")) },
      supported: true,
    },
    { name: "in a browser without one", window: {}, supported: false },
  ])("answers whether storage works $name", async ({ window, supported }) => {
    vi.stubGlobal("window", window);
    expect(await storage.isStorageSupported()).toBe(supported);
  });
});

describe("selectStorageFolder", () => {
  it("asks the desktop host's folder dialog", async () => {
    const invoke = vi.fn(async () => "/home/user/Notes");
    vi.stubGlobal("window", desktopWindow(invoke));
    expect(await storage.selectStorageFolder()).toBe("/home/user/Notes");
    expect(invoke).toHaveBeenCalledWith(
      "dialog.open",
      { options: { directory: true, multiple: false, title: "Select Notes Folder" } },
      undefined,
    );
  });

  it("gives null when the browser's picker is cancelled", async () => {
    const showDirectoryPicker = vi.fn(() =>
      Promise.reject(new DOMException("The user aborted a request.", "AbortError")),
    );
    vi.stubGlobal("window", { showDirectoryPicker });
    expect(await storage.selectStorageFolder()).toBeNull();
    expect(showDirectoryPicker).toHaveBeenCalledWith({ mode: "readwrite" });
  });

  it("passes any other failure of the browser's picker on", async () => {
    vi.stubGlobal("window", {
      showDirectoryPicker: () => Promise.reject(new DOMException("Not allowed", "SecurityError")),
    });
    await expect(storage.selectStorageFolder()).rejects.toThrow("Not allowed");
  });
});
