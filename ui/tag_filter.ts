import type { MarkdownIt, StateBlock } from "markdown-it";

// GFM's tag filter: these tags in a note's raw HTML show as text, so nothing in them runs, restyles or swallows the rest.
const FILTERED_TAG = /<(?=\/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext)(?:[\s/>]|$))/giu;
// The filtered tags that open an HTML block running to its closing tag, however far that is.
const FILTERED_RAW_TEXT_BLOCK = /^<(?:script|style|textarea)(?=[ \t>]|$)/iu;
// Where CommonMark ends such a block: at the line holding any of these closing tags.
const RAW_TEXT_BLOCK_END = /<\/(?:script|pre|style|textarea)>/iu;
const LESS_THAN = 0x3c;

/** Raw HTML with the "<" of every filtered tag, opening or closing, escaped. */
export function filterTags(html: string): string {
  return html.replace(FILTERED_TAG, "&lt;");
}

/**
 * Filters the raw HTML that markdown-it passes through, block and inline. A block opened by a filtered tag also
 * ends at a blank line: shown as text, a `<textarea>` or `<style>` left open must not turn the rest of the note
 * into its source.
 */
export function tagFilter(md: MarkdownIt): void {
  md.block.ruler.before("html_block", "filtered_raw_text_block", filteredRawTextBlock, {
    alt: ["paragraph", "reference", "blockquote"],
  });
  for (const rule of ["html_block", "html_inline"] as const) {
    const render = md.renderer.rules[rule];
    if (render === undefined) throw new Error(`markdown-it has no ${rule} rule`);
    md.renderer.rules[rule] = (tokens, index, options, env, self) =>
      filterTags(render(tokens, index, options, env, self));
  }
}

const lineText = (state: StateBlock, line: number): string =>
  state.src.slice((state.bMarks[line] ?? 0) + (state.tShift[line] ?? 0), state.eMarks[line]);

// markdown-it's HTML block of the script, style and textarea kind, ending at its closing tag or before a blank or
// less indented line, as the other kinds of HTML block end.
function filteredRawTextBlock(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (!state.md.options.html || (state.sCount[startLine] ?? 0) - state.blkIndent >= 4) return false;
  if (state.afterReference && !silent) return false;
  if (state.src.charCodeAt((state.bMarks[startLine] ?? 0) + (state.tShift[startLine] ?? 0)) !== LESS_THAN) return false;
  const first = lineText(state, startLine);
  if (!FILTERED_RAW_TEXT_BLOCK.test(first)) return false;
  if (silent) return true;
  let next = startLine + 1;
  if (!RAW_TEXT_BLOCK_END.test(first)) {
    for (; next < endLine && !state.isEmpty(next) && (state.sCount[next] ?? 0) >= state.blkIndent; next++) {
      if (RAW_TEXT_BLOCK_END.test(lineText(state, next))) {
        next++;
        break;
      }
    }
  }
  state.line = next;
  const token = state.push("html_block", "", 0);
  token.map = [startLine, next];
  token.content = state.getLines(startLine, next, state.blkIndent, true);
  return true;
}
