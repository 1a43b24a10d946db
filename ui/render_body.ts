import { cardBeginning } from "./card_beginning.ts";
import { cardMarkdown } from "./card_markdown.ts";
import { sanitizeCardHtml } from "./card_sanitizer.ts";
import type { CarriedReferencesEnv } from "./carried_references.ts";
import { markDeadLinks } from "./dead_links.ts";
import { placeUnloadedImages } from "./image_placeholders.ts";
import { boxTables } from "./table_boxes.ts";
import { findMatches, queryWords } from "./text_matches.ts";

const EMPTY_BODY = '<p class="empty-content">Empty snippet</p>';
const CUT_NOTICE =
  '<p class="cut-notice">Only the beginning of this long note is shown here. Open it in the editor to see all of it.</p>';

// Single newlines become line breaks; task-list items come out as disabled check boxes.
const markdown = cardMarkdown({ breaks: true });

// Typing a query re-renders every loaded card; the markdown and the sanitizing of a text are done once.
const SANITIZED_KEPT = 1000;
// By the text shown, with the definitions it was rendered with: a long note's come from the text left out.
const sanitizedByText = new Map<string, { definitions: string; html: string }>();

/**
 * A snippet's text as safe HTML: "Empty snippet" when blank, else rendered markdown with the query words marked; a
 * long text only its beginning. With the folder's note file names, a link to a note file not among them is dead.
 */
export function renderBody(text: string, query: string, noteNames?: ReadonlySet<string>): string {
  if (text.trim() === "") return EMPTY_BODY;
  const { shown, definitions } = cardBeginning(text);
  // A template's content is inert: nothing in it loads or runs while the marks go in.
  const body = document.createElement("template");
  const html = sanitizedHtml(shown, definitions);
  body.innerHTML = html;
  // Most cards hold neither, and a search of the text costs less than one of the elements.
  if (html.includes("<table")) boxTables(body.content);
  if (html.includes("<img")) placeUnloadedImages(body.content);
  if (noteNames !== undefined && html.includes(".md")) markDeadLinks(body.content, noteNames);
  markWords(body.content, queryWords(query));
  return shown === text ? body.innerHTML : body.innerHTML + CUT_NOTICE;
}

function sanitizedHtml(text: string, definitions: string): string {
  let kept = sanitizedByText.get(text);
  if (kept?.definitions !== definitions) {
    kept = { definitions, html: safelyRendered(text, definitions) };
    if (sanitizedByText.size >= SANITIZED_KEPT) sanitizedByText.delete(sanitizedByText.keys().next().value as string);
  }
  sanitizedByText.delete(text);
  // Most recently used last, so the oldest goes first.
  sanitizedByText.set(text, kept);
  return kept.html;
}

// A card whose markdown fails still shows its note, as text, rather than "Loading..." for ever.
function safelyRendered(text: string, definitions: string): string {
  // A NUL shows as nothing, as the page's HTML parser leaves it; markdown would make it U+FFFD.
  const shown = text.replaceAll("\0", "");
  const env: CarriedReferencesEnv = { carriedDefinitions: definitions.replaceAll("\0", "") };
  try {
    return sanitizeCardHtml(markdown.render(shown, env));
  } catch (error) {
    console.error("A note's markdown could not be rendered; it shows as plain text", error);
    return `<p>${escapedText(shown)}</p>`;
  }
}

function escapedText(text: string): string {
  const holder = document.createElement("p");
  holder.textContent = text;
  return holder.innerHTML;
}

// Only text nodes are searched, so tags, attributes and character references stay as they are. Each text is
// rebuilt once from its pieces: splitting it at every match copied its rest each time, quadratic in a long note.
function markWords(root: DocumentFragment, words: string[]): void {
  if (words.length === 0) return;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  for (const text of texts) {
    const units = Array.from(text.data);
    const matches = findMatches(units, words);
    if (matches.length > 0) text.replaceWith(marked(units, matches));
  }
}

function marked(units: readonly string[], matches: readonly [number, number][]): DocumentFragment {
  const pieces = document.createDocumentFragment();
  let at = 0;
  for (const [first, end] of matches) {
    if (first > at) pieces.append(units.slice(at, first).join(""));
    const mark = document.createElement("mark");
    mark.textContent = units.slice(first, end).join("");
    pieces.append(mark);
    at = end;
  }
  if (at < units.length) pieces.append(units.slice(at).join(""));
  return pieces;
}
