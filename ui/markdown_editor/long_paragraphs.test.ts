// @vitest-environment jsdom
import { markdown } from "@codemirror/lang-markdown";
import { ensureSyntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { createMarkdownEditor, type MarkdownEditor } from "./create_markdown_editor.ts";
import { INLINE_LIMIT } from "./long_paragraphs.ts";

const editors: MarkdownEditor[] = [];

afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.replaceChildren();
});

function open(text: string): EditorView {
  const parent = document.body.appendChild(document.createElement("div"));
  editors.push(createMarkdownEditor({ parent, text, onChange: () => undefined, onClose: () => undefined }));
  const view = EditorView.findFromDOM(parent);
  if (!view) throw new Error("no editor view in its parent");
  return view;
}

/** One paragraph of links, `size` characters long, with a line break after every `perLine` links (none when null). */
function linkParagraph(size: number, perLine: number | null = null): string {
  let text = "";
  for (let i = 0; text.length < size; i += 1) {
    text += `[link ${i}](https://example.org/page/${i})${perLine !== null && i % perLine === perLine - 1 ? "\n" : " "}`;
  }
  return text.slice(0, size);
}

/** Where each node of the given name starts, over the whole document. */
function starts(state: EditorState, name: string): number[] {
  const tree = ensureSyntaxTree(state, state.doc.length, 60_000);
  if (!tree) throw new Error("the document was not parsed");
  const found: number[] = [];
  tree.iterate({ enter: (node) => void (node.name === name && found.push(node.from)) });
  return found;
}

describe("a note of one huge paragraph of links", () => {
  it.each<{ name: string; perLine: number | null }>([
    { name: "on one line", perLine: null },
    { name: "over many lines", perLine: 3 },
  ])("$name opens with links read only in its beginning, and later also around the cursor", ({ perLine }) => {
    const after = "\n\n# After\n\nSee [the index](https://example.org).";
    const paragraph = linkParagraph(2_000_000, perLine);
    const view = open(paragraph + after);

    const links = starts(view.state, "Link").filter((from) => from < paragraph.length);
    expect(links.length).toBeGreaterThan(1000);
    expect(Math.max(...links)).toBeLessThan(INLINE_LIMIT);

    // Typed at the paragraph's end with the cursor left at the start: the paragraph is parsed again, as bounded.
    view.dispatch({ changes: { from: paragraph.length, insert: " [typed](https://example.org)" } });
    const typedLinks = starts(view.state, "Link");
    expect(typedLinks.filter((from) => from > INLINE_LIMIT)).toEqual([
      view.state.doc.length - "[the index](https://example.org).".length,
    ]);

    // Typed with the cursor in the middle: what is around it is read too, and no more.
    const middle = paragraph.length / 2;
    const typed = "[middle](https://example.org)";
    view.dispatch({ changes: { from: middle, insert: typed }, selection: { anchor: middle + typed.length } });
    const aroundCursor = starts(view.state, "Link").filter((from) => from > INLINE_LIMIT && from < paragraph.length);
    expect(aroundCursor).toContain(middle);
    expect(Math.min(...aroundCursor)).toBeGreaterThanOrEqual(middle + typed.length - INLINE_LIMIT / 2);
    expect(Math.max(...aroundCursor)).toBeLessThan(middle + typed.length + INLINE_LIMIT / 2);

    // What follows the paragraph is read as usual.
    expect(starts(view.state, "ATXHeading1")).toEqual([view.state.doc.length - after.length + 2]);
  });

  it("keeps the quote marks of a long quoted paragraph", () => {
    const lines = linkParagraph(INLINE_LIMIT * 2, 3).split("\n");
    const view = open(lines.map((line) => `> ${line}`).join("\n"));
    expect(starts(view.state, "QuoteMark")).toHaveLength(lines.length);
  });
});

describe("notes of usual length", () => {
  it.each<{ name: string; text: string }>([
    {
      name: "a mixed note",
      text: "# Meeting notes\n\n- [x] agenda sent\n- [ ] review the **roadmap**\n\n> Keep it _short_.\n\nSee `budget.md` and [the plan](https://example.com).\n\n```\ncode\n```",
    },
    { name: "a paragraph of links as long as the limit", text: linkParagraph(INLINE_LIMIT) },
    { name: "a quoted paragraph over many lines", text: linkParagraph(5_000, 2).replace(/^/gm, "> ") },
    { name: "a link reference before its paragraph", text: "[plan]: https://example.org\nSee [plan] and *this*." },
    { name: "a setext heading", text: "Title with [a link](x)\n===\n\ntext" },
    { name: "HTML in a paragraph", text: "Some <b>bold</b> and <!-- a comment --> text" },
  ])("$name parses as the markdown grammar alone reads it", ({ text }) => {
    const view = open(text);
    const tree = ensureSyntaxTree(view.state, view.state.doc.length, 60_000);
    expect(tree?.toString()).toBe(markdown().language.parser.parse(text).toString());
  });
});
