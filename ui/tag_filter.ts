import type { MarkdownIt } from "markdown-it";

// GFM's tag filter: these tags in a note's raw HTML show as text, so nothing in them runs, restyles or swallows the rest.
const FILTERED_TAG = /<(?=\/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext)(?:[\s/>]|$))/giu;

/** Raw HTML with the "<" of every filtered tag, opening or closing, escaped. */
export function filterTags(html: string): string {
  return html.replace(FILTERED_TAG, "&lt;");
}

/** Filters the raw HTML that markdown-it passes through, block and inline. */
export function tagFilter(md: MarkdownIt): void {
  for (const rule of ["html_block", "html_inline"] as const) {
    const render = md.renderer.rules[rule];
    if (render === undefined) throw new Error(`markdown-it has no ${rule} rule`);
    md.renderer.rules[rule] = (tokens, index, options, env, self) =>
      filterTags(render(tokens, index, options, env, self));
  }
}
