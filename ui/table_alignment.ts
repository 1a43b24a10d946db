import type { MarkdownIt, StateCore } from "markdown-it";

const ALIGNMENT = /^text-align:(left|center|right)$/u;

/** A table cell's alignment as GFM writes it, align="…": the sanitizer drops every style attribute. */
export function tableAlignment(md: MarkdownIt): void {
  md.core.ruler.push("table_alignment", alignCells);
}

function alignCells(state: StateCore): void {
  for (const token of state.tokens) {
    if (token.type !== "th_open" && token.type !== "td_open") continue;
    const alignment = ALIGNMENT.exec(String(token.attrGet("style") ?? ""))?.[1];
    if (alignment === undefined) continue;
    token.attrs = (token.attrs ?? []).filter(([name]) => name !== "style");
    token.attrSet("align", alignment);
  }
}
