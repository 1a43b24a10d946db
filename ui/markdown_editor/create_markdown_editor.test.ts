// @vitest-environment jsdom
import { completionStatus, currentCompletions, startCompletion } from "@codemirror/autocomplete";
import { syntaxTree } from "@codemirror/language";
import { Transaction } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { LinkOffer } from "../../notes/link_offers.ts";
import { createMarkdownEditor, type MarkdownEditor } from "./create_markdown_editor.ts";
import { mark, unmark } from "./marked_text_test_support.ts";
import type { LinkOffers } from "./note_link_completion.ts";

const editors: MarkdownEditor[] = [];

afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.replaceChildren();
});

/** An editor over `marked` (see `unmark`) that records what it tells its owner. */
function open(
  marked: string,
  { spellCheck = false, linkOffers }: { spellCheck?: boolean; linkOffers?: LinkOffers } = {},
) {
  const parent = document.body.appendChild(document.createElement("div"));
  const { doc, selection } = unmark(marked);
  const changes: string[] = [];
  let closes = 0;
  const editor = createMarkdownEditor({
    parent,
    text: doc,
    spellCheck,
    linkOffers,
    onChange: (text) => changes.push(text),
    onClose: () => (closes += 1),
  });
  editors.push(editor);
  const view = EditorView.findFromDOM(parent);
  if (!view) throw new Error("no editor view in its parent");
  view.dispatch({ selection });
  return { editor, view, changes, closes: () => closes };
}

/** Presses a key as "Mod-Shift-Alt-Key" names it; Mod is Ctrl here, as jsdom is no Mac. */
function press(view: EditorView, combo: string): void {
  const parts = combo.split("-");
  const key = parts.pop() ?? "";
  view.contentDOM.dispatchEvent(
    new KeyboardEvent("keydown", {
      key,
      ctrlKey: parts.includes("Mod") || parts.includes("Ctrl"),
      shiftKey: parts.includes("Shift"),
      altKey: parts.includes("Alt"),
      bubbles: true,
      cancelable: true,
    }),
  );
}

/** Types text as a user would at `time`, by which the history groups changes. */
function type(view: EditorView, text: string, time = Date.now()): void {
  const { from, to } = view.state.selection.main;
  view.dispatch({
    changes: { from, to, insert: text },
    selection: { anchor: from + text.length },
    userEvent: "input.type",
    annotations: Transaction.time.of(time),
  });
}

describe("markdown editor key bindings", () => {
  it.each<{ name: string; before: string; keys: string[]; after: string }>([
    {
      name: "Enter on a single item starts the next",
      before: "- buy milk‸",
      keys: ["Enter"],
      after: "- buy milk\n- ‸",
    },
    {
      name: "Enter on an empty second item makes the list loose",
      before: "- buy milk\n- ‸",
      keys: ["Enter"],
      after: "- buy milk\n\n- ‸",
    },
    {
      name: "Enter on an empty item of a loose list removes the marker",
      before: "- buy milk\n\n- ‸",
      keys: ["Enter"],
      after: "- buy milk\n\n‸",
    },
    {
      name: "Enter on an empty last item of three removes the marker",
      before: "- a\n- b\n- ‸",
      keys: ["Enter"],
      after: "- a\n- b\n‸",
    },
    {
      name: "Enter on an empty first item removes the marker",
      before: "- ‸\n- a\n- b",
      keys: ["Enter"],
      after: "‸\n- a\n- b",
    },
    {
      name: "Enter on a numbered item renumbers the following",
      before: "3. step‸\n4. next\n5. last",
      keys: ["Enter"],
      after: "3. step\n4. ‸\n5. next\n6. last",
    },
    {
      name: "Enter on a checked task starts an open one",
      before: "- [x] done‸",
      keys: ["Enter"],
      after: "- [x] done\n- [ ] ‸",
    },
    {
      name: "Enter in fenced code continues a bullet",
      before: "```\n- item‸\n```",
      keys: ["Enter"],
      after: "```\n- item\n- ‸\n```",
    },
    {
      name: "Enter in fenced code continues a number",
      before: "```\n1. x‸\n```",
      keys: ["Enter"],
      after: "```\n1. x\n2. ‸\n```",
    },
    { name: "Enter over a selection keeps the selected text", before: "- «abc»", keys: ["Enter"], after: "- \n- ‸abc" },
    { name: "Enter on a number inside a paragraph", before: "text\n2. x‸", keys: ["Enter"], after: "text\n2. x\n3. ‸" },
    { name: "Enter on plain text keeps the indentation", before: "  plain‸", keys: ["Enter"], after: "  plain\n  ‸" },
    { name: "Shift-Enter on an item adds no marker", before: "- item‸", keys: ["Shift-Enter"], after: "- item\n‸" },
    {
      name: "Backspace after the marker of a second item leaves its width",
      before: "- a\n- ‸b",
      keys: ["Backspace"],
      after: "- a\n  ‸b",
    },
    {
      name: "Backspace after the marker of a first item deletes it",
      before: "- ‸a\n- b",
      keys: ["Backspace"],
      after: "‸a\n- b",
    },
    { name: "Backspace elsewhere deletes a character", before: "- ab‸", keys: ["Backspace"], after: "- a‸" },
    { name: "Mod-/ wraps a line in a comment", before: "note‸", keys: ["Mod-/"], after: "<!-- note‸ -->" },
    { name: "Mod-/ twice unwraps it again", before: "note‸", keys: ["Mod-/", "Mod-/"], after: "note‸" },
    { name: "Tab indents by two spaces", before: "a‸", keys: ["Tab"], after: "  a‸" },
    {
      name: "Shift-Tab on a tab indent, four columns wide, leaves two",
      before: "\ta‸",
      keys: ["Shift-Tab"],
      after: "  a‸",
    },
    { name: "Mod-a selects everything", before: "one\ntw‸o", keys: ["Mod-a"], after: "«one\ntwo»" },
  ])("$name", ({ before, keys, after }) => {
    const { view, changes } = open(before);
    for (const key of keys) press(view, key);
    expect(mark(view.state)).toBe(after);
    // The owner's copy always ends equal to the document.
    expect(changes.at(-1) ?? unmark(before).doc).toBe(view.state.doc.toString());
  });
});

describe("markdown editor close action", () => {
  it.each(["Escape", "Mod-Enter"])("%s closes and leaves the text and cursor as they are", (key) => {
    const opened = open("- item‸\n\ntext");
    press(opened.view, key);
    expect(opened.closes()).toBe(1);
    expect(mark(opened.view.state)).toBe("- item‸\n\ntext");
    expect(opened.changes).toEqual([]);
  });

  it("is bound to no other key", () => {
    const opened = open("text‸");
    for (const key of ["Enter", "Shift-Enter", "Backspace", "Tab", "Mod-z"]) press(opened.view, key);
    expect(opened.closes()).toBe(0);
  });
});

describe("markdown editor link offers", () => {
  const PLAN: LinkOffer = { title: "Plan", date: "2026-12-01", markdown: "[Plan](2026-12-01%20Plan.md)" };

  /** Opens the completion at the caret as the editor would on typing; gives the queries asked and the labels shown. */
  async function offered(marked: string) {
    const queries: string[] = [];
    const opened = open(marked, { linkOffers: (query) => (queries.push(query), [PLAN]) });
    startCompletion(opened.view);
    await vi.waitFor(() => expect(completionStatus(opened.view.state)).not.toBe("pending"));
    return { ...opened, queries, labels: currentCompletions(opened.view.state).map((option) => option.label) };
  }

  it.each<{ name: string; text: string; queries: string[] }>([
    { name: "after [[ and a query", text: "See [[pl‸", queries: ["pl"] },
    { name: "right after [[", text: "[[‸", queries: [""] },
    { name: "a query with spaces", text: "[[sprint re‸", queries: ["sprint re"] },
    { name: "not after a single [", text: "See [pl‸", queries: [] },
    { name: "not past a closing ]", text: "[[a] b‸", queries: [] },
    { name: "not from an earlier line", text: "[[pl\nnext‸", queries: [] },
    { name: "not in a code span", text: "`[[pl` and `x [[pl‸`", queries: [] },
    { name: "not in fenced code", text: "```\n[[pl‸\n```", queries: [] },
  ])("$name", async ({ text, queries }) => {
    const shown = await offered(text);
    expect(shown.queries).toEqual(queries);
    expect(shown.labels).toEqual(queries.length > 0 ? ["Plan"] : []);
  });

  it("close on Escape, which then does not reach the window, and leave the text as typed", async () => {
    const shown = await offered("See [[pl‸");
    let windowEscapes = 0;
    const heard = (event: KeyboardEvent) => (windowEscapes += event.key === "Escape" ? 1 : 0);
    window.addEventListener("keydown", heard);
    try {
      press(shown.view, "Escape");
      expect([completionStatus(shown.view.state), shown.closes(), windowEscapes]).toEqual([null, 0, 0]);
      press(shown.view, "Escape");
      expect([shown.closes(), windowEscapes]).toEqual([1, 1]);
    } finally {
      window.removeEventListener("keydown", heard);
    }
    expect(mark(shown.view.state)).toBe("See [[pl‸");
  });

  it("are not made without a source of notes", () => {
    const opened = open("[[pl‸");
    startCompletion(opened.view);
    expect(completionStatus(opened.view.state)).toBeNull();
  });

  it("are not made in a read-only note", async () => {
    const queries: string[] = [];
    const opened = open("[[pl‸", { linkOffers: (query) => (queries.push(query), [PLAN]) });
    opened.editor.setReadOnly(true);
    startCompletion(opened.view);
    await vi.waitFor(() => expect(completionStatus(opened.view.state)).not.toBe("pending"));
    expect([queries, completionStatus(opened.view.state)]).toEqual([[], null]);
  });
});

describe("markdown editor change notification", () => {
  it("tells the owner the whole text after each change the user makes, undo and redo included", () => {
    const { view, changes } = open("# Plan‸");
    type(view, "s");
    press(view, "Enter");
    press(view, "Mod-z");
    press(view, "Mod-y");
    expect(changes).toEqual(["# Plans", "# Plans\n", "# Plans", "# Plans\n"]);
  });

  it("does not report a replace, and keeps it as one undo step of its own", () => {
    const { editor, view, changes } = open("mine‸");
    // Typed, replaced and typed again at once: the replace must still stand apart in the history.
    type(view, "!");
    editor.replace("from disk");
    expect(editor.read()).toBe("from disk");
    expect(changes).toEqual(["mine!"]);

    type(view, "?");
    press(view, "Mod-z");
    expect(editor.read()).toBe("from disk");
    press(view, "Mod-z");
    expect(editor.read()).toBe("mine!");
    expect(changes).toEqual(["mine!", "from disk?", "from disk", "mine!"]);
  });

  it("undoes and redoes on the input events of an Edit menu", () => {
    const { view, changes } = open("draft‸");
    type(view, "s");
    for (const inputType of ["historyUndo", "historyRedo"]) {
      view.contentDOM.dispatchEvent(new InputEvent("beforeinput", { inputType, bubbles: true, cancelable: true }));
    }
    expect(changes).toEqual(["drafts", "draft", "drafts"]);
  });

  it("reports nothing for a selection move", () => {
    const { view, changes } = open("one‸\ntwo");
    press(view, "ArrowDown");
    press(view, "Shift-ArrowLeft");
    expect(changes).toEqual([]);
  });
});

describe("markdown editor undo history", () => {
  it.each<{ name: string; gap: number; afterUndo: string }>([
    { name: "typing within 500 ms is one step", gap: 400, afterUndo: "" },
    { name: "a pause longer than 500 ms starts a step", gap: 600, afterUndo: "ab" },
  ])("$name", ({ gap, afterUndo }) => {
    const { view, editor } = open("‸");
    type(view, "a", 10_000);
    type(view, "b", 10_100);
    type(view, "c", 10_100 + gap);
    type(view, "d", 10_200 + gap);
    press(view, "Mod-z");
    expect(editor.read()).toBe(afterUndo);
  });

  it("holds at least 100 steps", () => {
    const { view, editor } = open("‸");
    for (let step = 0; step < 150; step += 1) type(view, ".", 10_000 + step * 1000);
    for (let undo = 0; undo < 100; undo += 1) press(view, "Mod-z");
    expect(editor.read()).toBe(".".repeat(50));
  });
});

describe("markdown language support", () => {
  it("turns a pasted www address over a selected word into a link", () => {
    const { view, changes } = open("see «docs» here");
    const paste = new Event("paste", { bubbles: true, cancelable: true });
    Object.defineProperty(paste, "clipboardData", {
      value: { getData: (type: string) => (type === "text/plain" ? "www.example.org" : "") },
    });
    view.contentDOM.dispatchEvent(paste);
    expect(view.state.doc.toString()).toBe("see [docs](https://www.example.org) here");
    expect(changes).toEqual(["see [docs](https://www.example.org) here"]);
  });

  it.each<{ name: string; before: string; typed: string; after: string }>([
    { name: "> closes an opening tag", before: "<div‸", typed: ">", after: "<div>‸</div>" },
    { name: "> does not close an empty element", before: "<div>a<br‸", typed: ">", after: "<div>a<br>‸" },
    {
      name: "/ after < completes the open element's closing tag",
      before: "<div>\nx<‸",
      typed: "/",
      after: "<div>\nx</div>‸",
    },
  ])("in HTML, typing $name", ({ before, typed, after }) => {
    const { view } = open(before);
    const { from, to } = view.state.selection.main;
    const typing = () =>
      view.state.update({ changes: { from, to, insert: typed }, selection: { anchor: from + typed.length } });
    const handled = view.state.facet(EditorView.inputHandler).some((handler) => handler(view, from, to, typed, typing));
    if (!handled) view.dispatch(typing());
    expect(mark(view.state)).toBe(after);
  });

  it.each<{ name: string; text: string; absent: string }>([
    { name: "strikethrough", text: "~~gone~~", absent: "Strikethrough" },
    { name: "a table", text: "| a | b |\n| --- | --- |\n| 1 | 2 |", absent: "Table" },
    { name: "a task box", text: "- [ ] todo", absent: "Task" },
    { name: "a bare web address", text: "see https://example.org", absent: "URL" },
  ])("reads $name as plain text", ({ text, absent }) => {
    const { view } = open(`${text}‸`);
    const names: string[] = [];
    syntaxTree(view.state).iterate({ enter: (node) => void names.push(node.name) });
    expect(names).not.toContain(absent);
  });
});

describe("markdown editor lifecycle", () => {
  it("shows the placeholder only while the document is empty", () => {
    const { view } = open("‸");
    expect(view.contentDOM.querySelector(".cm-placeholder")?.textContent).toBe("Write your markdown here...");
    type(view, "x");
    expect(view.contentDOM.querySelector(".cm-placeholder")).toBeNull();
  });

  it("takes the focus only when asked and leaves its parent empty when destroyed", () => {
    const outside = document.body.appendChild(document.createElement("input"));
    outside.focus();
    const { editor, view } = open("text‸");
    expect(document.activeElement).toBe(outside);
    editor.focus();
    expect(view.hasFocus).toBe(true);

    const parent = view.dom.parentElement;
    editor.destroy();
    expect(parent?.childElementCount).toBe(0);
  });
});

describe("markdown editor spell checking", () => {
  /** Whether the web view checks the spelling at the start of `part` of the text, as the nearest spellcheck attribute says. */
  function checked(view: EditorView, part: string): boolean {
    const at = view.state.doc.toString().indexOf(part);
    if (at < 0) throw new Error(`no "${part}" in the text`);
    const { node } = view.domAtPos(at + 1);
    const element = node instanceof Element ? node : node.parentElement;
    return element?.closest("[spellcheck]")?.getAttribute("spellcheck") === "true";
  }

  it.each<{ name: string; text: string; prose: string[]; notProse: string[] }>([
    { name: "code spans", text: "Teh plan `tehcode()` ends", prose: ["Teh", "plan", "ends"], notProse: ["tehcode"] },
    {
      name: "fenced code",
      text: "Intro\n\n```js\nconst teh = 1;\nlet tehh;\n```\n\nOutro",
      prose: ["Intro", "Outro"],
      notProse: ["js", "const teh", "let tehh"],
    },
    {
      name: "indented code",
      text: "Para\n\n    indented tehh\n\nAfter",
      prose: ["Para", "After"],
      notProse: ["indented"],
    },
    {
      name: "link addresses",
      text: "[the link text](https://example.org/tehh) and <https://auto.example/x>",
      prose: ["link text", "and"],
      notProse: ["example.org/tehh", "auto.example"],
    },
    {
      name: "HTML tags and comments",
      text: 'Say <span class="tehh">hi</span> now\n\n<!-- teh note -->',
      prose: ["Say", "hi", "now"],
      notProse: ["class", "teh note"],
    },
    {
      name: "headings, emphasis and lists",
      text: "# Teh title\n\n*emphasised teh* and **strong**\n\n- item tehh\n> quoted",
      prose: ["title", "emphasised", "strong", "item", "quoted"],
      notProse: [],
    },
  ])("checks the prose and leaves out $name", ({ text, prose, notProse }) => {
    const { view } = open(`${text}‸`, { spellCheck: true });
    expect(prose.filter((part) => !checked(view, part))).toEqual([]);
    expect(notProse.filter((part) => checked(view, part))).toEqual([]);
  });

  it("keeps the editor's own default, no checking, unless asked", () => {
    const { view } = open("Teh plan `tehcode()`‸");
    expect(view.contentDOM.getAttribute("spellcheck")).toBe("false");
    expect(view.contentDOM.querySelectorAll("[spellcheck]")).toHaveLength(0);
  });

  it.each<{ name: string; text: string; caret: number | [number, number]; selected: string }>([
    { name: "a caret in a word selects the word", text: "The plan teh week", caret: 10, selected: "teh" },
    { name: "a caret at a word's end selects the word", text: "The plan teh week", caret: 12, selected: "teh" },
    { name: "a range stays as it is", text: "The plan teh week", caret: [4, 12], selected: "plan teh" },
    { name: "a caret between spaces selects nothing", text: "The  plan", caret: 4, selected: "" },
  ])("on right-click, $name, so the web view offers to learn its spelling", ({ text, caret, selected }) => {
    const { view } = open(`${text}‸`, { spellCheck: true });
    const [from, to] = typeof caret === "number" ? [caret, caret] : caret;
    // Where the press put the selection, in the editor and in the page.
    view.dispatch({ selection: { anchor: from, head: to } });
    const start = view.domAtPos(from);
    const end = view.domAtPos(to);
    document.getSelection()?.setBaseAndExtent(start.node, start.offset, end.node, end.offset);
    view.contentDOM.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    const { main } = view.state.selection;
    expect(view.state.sliceDoc(main.from, main.to)).toBe(selected);
  });

  it("follows the text as it changes", () => {
    const { view } = open("Teh plan‸", { spellCheck: true });
    type(view, " `tehcode`");
    expect([checked(view, "plan"), checked(view, "tehcode")]).toEqual([true, false]);
  });
});
