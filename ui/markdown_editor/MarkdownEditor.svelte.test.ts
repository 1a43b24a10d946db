// @vitest-environment jsdom
import { EditorView } from "@codemirror/view";
import { flushSync, mount, unmount } from "svelte";
import { afterEach, describe, expect, it } from "vitest";
import MarkdownEditor from "./MarkdownEditor.svelte";

afterEach(() => document.body.replaceChildren());

/** The component mounted with a reactive text, recording what it dispatches. */
function mountEditor(text: string) {
  const props = $state({ text });
  const changes: string[] = [];
  let closes = 0;
  const component = mount(MarkdownEditor, {
    target: document.body,
    props: {
      get text() {
        return props.text;
      },
      onchange: (next: string) => {
        changes.push(next);
        props.text = next;
      },
      onclose: () => (closes += 1),
    },
  });
  flushSync();
  const view = EditorView.findFromDOM(document.body.querySelector(".markdown-editor") as HTMLElement);
  if (!view) throw new Error("no editor view in the component");
  return { component, props, changes, view, closes: () => closes };
}

describe("MarkdownEditor", () => {
  it("reports user changes and takes a new text as a replace, not a change", () => {
    const { props, changes, view } = mountEditor("first");
    view.dispatch({ changes: { from: 5, insert: "!" }, userEvent: "input.type" });
    flushSync();
    expect(changes).toEqual(["first!"]);
    expect(view.state.doc.toString()).toBe("first!");

    props.text = "from disk";
    flushSync();
    expect(view.state.doc.toString()).toBe("from disk");
    expect(changes).toEqual(["first!"]);
  });

  it("dispatches the close action for Escape", () => {
    const { view, closes } = mountEditor("text");
    view.contentDOM.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect(closes()).toBe(1);
  });

  it("focuses on request and removes the editor when unmounted", () => {
    const { component, view } = mountEditor("text");
    expect(view.hasFocus).toBe(false);
    component.focus();
    expect(view.hasFocus).toBe(true);

    unmount(component);
    expect(document.body.querySelector(".cm-editor")).toBeNull();
  });
});
