// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

type Settings = typeof import("./config_settings.ts");

let settings: Settings;

async function startRun(config?: object): Promise<void> {
  localStorage.clear();
  if (config) localStorage.setItem("velumark-config", JSON.stringify(config));
  vi.resetModules();
  settings = await import("./config_settings.ts");
}

beforeEach(() => startRun());

describe("configuration settings", () => {
  it("give their defaults on a first run and write nothing", async () => {
    expect(await settings.getLastFolderPath()).toBeNull();
    expect(await settings.getLeftPanelWidth()).toBe(280);
    expect(await settings.getEditorSize()).toEqual({ width: 700, height: 500 });
    expect(localStorage.getItem("velumark-config")).toBeNull();
  });

  it("keep what was set for the next run", async () => {
    await settings.setLeftPanelWidth(333);
    await settings.setEditorSize({ width: 640, height: 480 });
    const text = localStorage.getItem("velumark-config");
    await startRun(JSON.parse(text ?? "{}"));
    expect(await settings.getLeftPanelWidth()).toBe(333);
    expect(await settings.getEditorSize()).toEqual({ width: 640, height: 480 });
  });

  it.each<{ name: string; stored: object }>([
    { name: "null", stored: { lastFolderPath: null, leftPanelWidth: null, editorSize: null } },
    {
      name: "of the wrong type",
      stored: { lastFolderPath: 5, leftPanelWidth: "wide", editorSize: { width: "700", height: 500 } },
    },
  ])("fall back to their defaults for stored values that are $name", async ({ stored }) => {
    await startRun(stored);
    expect(await settings.getLastFolderPath()).toBeNull();
    expect(await settings.getLeftPanelWidth()).toBe(280);
    expect(await settings.getEditorSize()).toEqual({ width: 700, height: 500 });
  });
});
