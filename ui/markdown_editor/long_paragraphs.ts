import { ParseContext } from "@codemirror/language";
import type { BlockContext, LeafBlock, LeafBlockParser, MarkdownConfig } from "@lezer/markdown";

/**
 * How much of a paragraph's beginning is read for links, emphasis and code, and how wide the stretch
 * read around the cursor is. The inline parser takes a paragraph
 * in one piece that cannot be interrupted, and its cost grows with the square of the links in it: a
 * 2 MB paragraph of links froze the editor for many seconds on opening and on every keystroke in it.
 */
export const INLINE_LIMIT = 50_000;

/** The nearest point from `at` toward `toward` that follows white space, so that no word is cut in two; else `at`. */
function wordBoundary(content: string, at: number, toward: number): number {
  const step = toward < at ? -1 : 1;
  for (let pos = at; pos !== toward; pos += step) {
    if (/\s/.test(content.charAt(pos - 1))) return pos;
  }
  return at;
}

/**
 * The parts of an over-long paragraph read for inline markup, relative to its start: its beginning, and
 * the stretch around the cursor, so that what the user types there is highlighted too.
 */
function inlineParts(content: string, cursor: number | undefined): [number, number][] {
  const beginning = wordBoundary(content, INLINE_LIMIT, 0);
  if (cursor === undefined || cursor <= beginning || cursor > content.length) return [[0, beginning]];
  const half = INLINE_LIMIT / 2;
  const from = cursor - half <= beginning ? beginning : wordBoundary(content, cursor - half, cursor);
  const to = cursor + half >= content.length ? content.length : wordBoundary(content, cursor + half, cursor);
  return [
    [0, beginning],
    [from, to],
  ];
}

/** Reads only the beginning of an over-long paragraph and the stretch around the cursor; the rest shows as plain text. */
function finishLongParagraph(cx: BlockContext, leaf: LeafBlock): boolean {
  if (leaf.content.length <= INLINE_LIMIT) return false;
  const cursor = ParseContext.get()?.state.selection.main.head;
  const inline = inlineParts(leaf.content, cursor === undefined ? undefined : cursor - leaf.start).flatMap(
    ([from, to]) => cx.parser.parseInline(leaf.content.slice(from, to), leaf.start + from),
  );
  cx.addLeafElement(leaf, cx.elt("Paragraph", leaf.start, leaf.start + leaf.content.length, inline));
  return true;
}

const longParagraph: LeafBlockParser = { nextLine: () => false, finish: finishLongParagraph };

/** Bounds the inline parsing of paragraphs longer than `INLINE_LIMIT`; shorter ones parse as before. */
export const longParagraphs: MarkdownConfig = {
  parseBlock: [{ name: "LongParagraph", leaf: () => longParagraph }],
};
