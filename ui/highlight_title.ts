import { findMatches, queryWords } from "./text_matches.ts";

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };
const UNESCAPES = new Map(Object.entries(ESCAPES).map(([char, reference]) => [reference, char]));

/** A title as HTML: escaped, with every occurrence of each query word wrapped in a `mark`. */
export function highlightTitle(title: string, query: string): string {
  let html = title.replace(/[&<>"]/gu, (char) => ESCAPES[char] ?? char);
  for (const word of queryWords(query)) {
    // Tags (the marks of earlier words) are kept as they are; only the text between them is searched.
    html = html.replace(/<[^>]*>|[^<]+/gu, (piece) => (piece.startsWith("<") ? piece : markText(piece, word)));
  }
  return html;
}

function markText(text: string, word: string): string {
  // A character reference is one unit, so a word never matches inside it.
  const raw = text.match(/&(?:amp|lt|gt|quot);|[\s\S]/gu) ?? [];
  const matches = findMatches(
    raw.map((unit) => UNESCAPES.get(unit) ?? unit),
    word,
  );
  if (matches.length === 0) return text;
  let html = "";
  let done = 0;
  for (const [first, end] of matches) {
    html += raw.slice(done, first).join("") + "<mark>" + raw.slice(first, end).join("") + "</mark>";
    done = end;
  }
  return html + raw.slice(done).join("");
}
