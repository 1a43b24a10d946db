// @vitest-environment jsdom
import { get } from "svelte/store";
import { describe, expect, it, vi } from "vitest";

const KEYS = ["velumark-leftPanelWidth", "velumark-editorWidth", "velumark-editorHeight"] as const;

async function load(stored: Partial<Record<(typeof KEYS)[number], string>>) {
  localStorage.clear();
  for (const [key, text] of Object.entries(stored)) localStorage.setItem(key, text);
  vi.resetModules();
  return import("./layout_sizes.ts");
}

const mirrored = () => KEYS.map((key) => localStorage.getItem(key));

describe("mirrored layout sizes", () => {
  it.each<{ name: string; stored: Record<string, string>; sizes: number[] }>([
    { name: "nothing stored", stored: {}, sizes: [300, 500, 400] },
    {
      name: "empty texts",
      stored: { "velumark-leftPanelWidth": "", "velumark-editorWidth": "", "velumark-editorHeight": "" },
      sizes: [300, 500, 400],
    },
    {
      name: "decimal texts",
      stored: { "velumark-leftPanelWidth": "320", "velumark-editorWidth": "640.7", "velumark-editorHeight": "450px" },
      sizes: [320, 640, 450],
    },
    {
      name: "texts that are no numbers",
      stored: { "velumark-leftPanelWidth": "wide", "velumark-editorWidth": "NaN" },
      sizes: [300, 500, 400],
    },
    {
      name: "sizes beyond the layout's limits",
      stored: { "velumark-leftPanelWidth": "5000", "velumark-editorWidth": "10", "velumark-editorHeight": "-3" },
      sizes: [600, 300, 200],
    },
  ])("start from $name and write their first value back", async ({ stored, sizes }) => {
    const { leftPanelWidth, editorWidth, editorHeight } = await load(stored);
    expect([leftPanelWidth, editorWidth, editorHeight].map((size) => get(size))).toEqual(sizes);
    expect(mirrored()).toEqual(sizes.map(String));
  });

  it("write every value they take as decimal text", async () => {
    const { leftPanelWidth, editorWidth, editorHeight } = await load({});
    leftPanelWidth.set(410);
    editorWidth.update((width) => width + 20);
    editorHeight.set(333);
    expect(mirrored()).toEqual(["410", "520", "333"]);
  });
});
