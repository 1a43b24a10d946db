import { HighlightStyle } from "@codemirror/language";
import { tags } from "@lezer/highlight";

/** How markdown elements look in the source: sized headings, emphasis, accent links, monospace code, muted quotes. */
export const highlightStyle = HighlightStyle.define([
  { tag: tags.heading1, fontWeight: "bold", fontSize: "1.5em" },
  { tag: tags.heading2, fontWeight: "bold", fontSize: "1.3em" },
  { tag: tags.heading3, fontWeight: "bold", fontSize: "1.1em" },
  { tag: tags.strong, fontWeight: "bold" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: [tags.link, tags.url], color: "var(--accent-text)" },
  { tag: tags.monospace, fontFamily: '"Fira Code", monospace', backgroundColor: "var(--bg-tertiary)" },
  { tag: tags.quote, color: "var(--text-secondary)", fontStyle: "italic" },
]);
