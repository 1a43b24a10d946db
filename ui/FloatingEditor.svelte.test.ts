// @vitest-environment jsdom
import { flushSync, mount, unmount } from "svelte";
import { afterEach, describe, expect, it, vi } from "vitest";
import { editingSnippetId, editorContent } from "../state/index.ts";
import type { VelumarkBridge } from "../bridge/bridge_types.ts";
import FloatingEditor from "./FloatingEditor.svelte";

// The editor's code arrives only when the test lets it, as a slow fetch of its chunk would.
const chunk = vi.hoisted(() => {
  let arrive = () => {};
  const arrived = new Promise<void>((resolve) => (arrive = resolve));
  return { arrive, arrived };
});
vi.mock("./markdown_editor/MarkdownEditor.svelte", async (importOriginal) => {
  const actual = await importOriginal();
  await chunk.arrived;
  return actual;
});

/** The desktop shell's bridge as far as the editor's opening asks it: a settings store holding nothing. */
function desktopBridge(): VelumarkBridge {
  return {
    invoke: async (cmd) => (cmd === "store.load" ? 1 : cmd === "store.get" ? [null, false] : null),
    transformCallback: () => 0,
    event: { registerListener: () => {}, unregisterListener: () => {}, listeners: () => [] },
  };
}

afterEach(() => {
  editingSnippetId.set(null);
  document.body.replaceChildren();
  delete window.__VELUMARK__;
});

describe("FloatingEditor", () => {
  it("opens before the editor's code has arrived, then shows the text and takes the Enter of the title into it", async () => {
    editorContent.set("The plan");
    editingSnippetId.set({ date: "2024-05-01", title: "Plan" });
    const component = mount(FloatingEditor, { target: document.body, intro: false });
    flushSync();
    expect(document.querySelector(".floating-editor")).not.toBeNull();
    expect(document.querySelector(".cm-content")).toBeNull();

    const title = document.querySelector<HTMLInputElement>(".title-input");
    title?.focus();
    title?.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    chunk.arrive();
    await vi.waitFor(() => expect(document.activeElement?.closest(".cm-content")).not.toBeNull());
    expect(document.querySelector(".cm-content")?.textContent).toBe("The plan");
    unmount(component);
  });

  it.each<{ name: string; bridge: boolean; title: string | null; text: string; rightClicked: string }>([
    { name: "on the desktop", bridge: true, title: "true", text: "true", rightClicked: "Plan" },
    { name: "in a browser, which keeps its own defaults", bridge: false, title: null, text: "false", rightClicked: "" },
  ])("asks for spell checking of the title and the text $name", async ({ bridge, title, text, rightClicked }) => {
    if (bridge) window.__VELUMARK__ = desktopBridge();
    editorContent.set("The plan");
    editingSnippetId.set({ date: "2024-05-01", title: "Plan" });
    const component = mount(FloatingEditor, { target: document.body, intro: false });
    chunk.arrive();
    await vi.waitFor(() => expect(document.querySelector(".cm-content")).not.toBeNull());
    expect(document.querySelector(".title-input")?.getAttribute("spellcheck")).toBe(title);
    expect(document.querySelector(".cm-content")?.getAttribute("spellcheck")).toBe(text);
    // On the desktop a right-click widens the caret to its word, for the web view's spelling menu.
    const field = document.querySelector<HTMLInputElement>(".title-input");
    field?.setSelectionRange(2, 2);
    field?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    expect(field?.value.slice(field.selectionStart ?? 0, field.selectionEnd ?? 0)).toBe(rightClicked);
    unmount(component);
  });
});
