import type { BlockContext, LeafBlock, LeafBlockParser, MarkdownConfig } from "@lezer/markdown";

/**
 * How much of one paragraph is read for links, emphasis and code. The inline parser takes a paragraph
 * in one piece that cannot be interrupted, and its cost grows with the square of the links in it: a
 * 2 MB paragraph of links froze the editor for many seconds on opening and on every keystroke in it.
 */
export const INLINE_LIMIT = 50_000;

/** After the last white space within the limit, so that no word is cut in two. */
function inlineEnd(content: string): number {
  for (let at = INLINE_LIMIT; at > 0; at -= 1) {
    if (/\s/.test(content.charAt(at - 1))) return at;
  }
  return INLINE_LIMIT;
}

/** Reads only the start of an over-long paragraph for inline markup; the rest shows as plain text. */
function finishLongParagraph(cx: BlockContext, leaf: LeafBlock): boolean {
  if (leaf.content.length <= INLINE_LIMIT) return false;
  const inline = cx.parser.parseInline(leaf.content.slice(0, inlineEnd(leaf.content)), leaf.start);
  cx.addLeafElement(leaf, cx.elt("Paragraph", leaf.start, leaf.start + leaf.content.length, inline));
  return true;
}

const longParagraph: LeafBlockParser = { nextLine: () => false, finish: finishLongParagraph };

/** Bounds the inline parsing of paragraphs longer than `INLINE_LIMIT`; shorter ones parse as before. */
export const longParagraphs: MarkdownConfig = {
  parseBlock: [{ name: "LongParagraph", leaf: () => longParagraph }],
};
