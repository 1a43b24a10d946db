// @vitest-environment jsdom
import { File as NodeFile } from "node:buffer";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startRun, type StateRun } from "../../state/state_test_support.ts";
import type { MarkdownEditor } from "./create_markdown_editor.ts";

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]);

let run: StateRun;
let folder: string;
let editor: MarkdownEditor | undefined;

// The host double stands in for the whole window; the editor needs jsdom's, so the bridge moves onto it.
const page = window;

beforeEach(async () => {
  run = await startRun();
  const bridge = window.__VELUMARK__;
  if (bridge) page.__VELUMARK__ = bridge;
  vi.stubGlobal("window", page);
  folder = await run.folder("Notes");
  run.state.currentFolder.set(folder);
});

afterEach(async () => {
  editor?.destroy();
  editor = undefined;
  document.body.replaceChildren();
  await run.end();
});

// An editor of this run's modules over `text`, its caret at `caret`.
async function open(text: string, caret: number, readOnly = false): Promise<EditorView> {
  const { createMarkdownEditor } = await import("./create_markdown_editor.ts");
  const parent = document.body.appendChild(document.createElement("div"));
  editor = createMarkdownEditor({ parent, text, readOnly, onChange: () => {}, onClose: () => {} });
  const view = EditorView.findFromDOM(parent);
  if (!view) throw new Error("no editor view in its parent");
  view.dispatch({ selection: { anchor: caret } });
  return view;
}

// jsdom has no clipboard data of its own: the event carries a stand-in with the files.
function paste(view: EditorView, ...files: NodeFile[]): boolean {
  return pasteWithText(view, "", ...files);
}

function pasteWithText(view: EditorView, text: string, ...files: NodeFile[]): boolean {
  const event = new Event("paste", { bubbles: true, cancelable: true });
  const getData = (type: string) => (type === "text/plain" ? text : "");
  Object.defineProperty(event, "clipboardData", { value: { files, getData } });
  view.contentDOM.dispatchEvent(event);
  return event.defaultPrevented;
}

const message = () => document.querySelector(".cm-attach-message")?.textContent ?? null;

describe("pictures pasted into the editor", () => {
  it("are not taken from what comes with a text of its own: the text goes in", async () => {
    const view = await open("", 0);
    pasteWithText(view, "a\tb", new NodeFile([PNG], "cells.png"));
    expect(view.state.doc.toString()).toBe("a\tb");
    expect(await readdir(folder)).toEqual([]);
  });

  it("go in where the caret was, though the text before it changed while the picture was written", async () => {
    const view = await open("ab", 1);
    const release = run.host.hold("fs.write_text_file");
    expect(paste(view, new NodeFile([PNG], "image.png"))).toBe(true);
    await vi.waitFor(() => expect(run.host.isHolding("fs.write_text_file")).toBe(true));
    view.dispatch({ changes: { from: 0, insert: "typed " } });
    release();
    await vi.waitFor(() => expect(view.state.doc.toString()).not.toBe("typed ab"));
    const [name] = await readdir(join(folder, "attachments"));
    expect(view.state.doc.toString()).toBe(`typed a![](attachments/${encodeURIComponent(name ?? "")})b`);
    expect(view.state.selection.main.head).toBe(view.state.doc.length - 1);
  });

  it("go in one after the other; what is no image is told, and leaves the text as it was", async () => {
    const view = await open("", 0);
    paste(view, new NodeFile([PNG], "a.png"), new NodeFile([PNG], "b.png"));
    await vi.waitFor(() => expect(view.state.doc.toString()).toMatch(/^!\[\]\(.*\)\n!\[\]\(.*\)$/u));
    const before = view.state.doc.toString();
    paste(view, new NodeFile(["plain text"], "notes.txt"));
    await vi.waitFor(() => expect(message()).toBe("Not attached: notes.txt is not an image"));
    expect(view.state.doc.toString()).toBe(before);
    view.dispatch({ changes: { from: 0, insert: "x" } });
    expect(message()).toBeNull();
  });

  it("leave a read-only note as it is and say so", async () => {
    const view = await open("kept", 0, true);
    expect(paste(view, new NodeFile([PNG], "a.png"))).toBe(true);
    expect(message()).toBe("Not attached: this note cannot be changed");
    expect(view.state.doc.toString()).toBe("kept");
    expect(await readdir(folder)).toEqual([]);
  });

  it("are kept in the folder when the editor closes before they are written, and nothing fails", async () => {
    const view = await open("ab", 1);
    const release = run.host.hold("fs.write_text_file");
    paste(view, new NodeFile([PNG], "image.png"));
    await vi.waitFor(() => expect(run.host.isHolding("fs.write_text_file")).toBe(true));
    view.destroy();
    release();
    await vi.waitFor(async () => expect(await readdir(join(folder, "attachments"))).toHaveLength(1));
    expect(run.error).not.toHaveBeenCalled();
  });
});
