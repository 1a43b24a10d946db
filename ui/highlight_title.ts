import { findMatches, queryWords } from "./text_matches.ts";

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };

/** A title as HTML: escaped, with every occurrence of each query word inside a `mark`. */
export function highlightTitle(title: string, query: string): string {
  // Sought in the title as shown, so a word never matches inside a tag or a character reference.
  const units = Array.from(title);
  let html = "";
  let done = 0;
  for (const [first, end] of findMatches(units, queryWords(query))) {
    html += escaped(units.slice(done, first)) + "<mark>" + escaped(units.slice(first, end)) + "</mark>";
    done = end;
  }
  return html + escaped(units.slice(done));
}

function escaped(units: string[]): string {
  return units.map((unit) => ESCAPES[unit] ?? unit).join("");
}
