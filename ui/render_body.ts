import DOMPurify from "dompurify";
import { Marked } from "marked";
import { opensOutside } from "../state/index.ts";
import { findMatches, queryWords } from "./text_matches.ts";

const EMPTY_BODY = '<p class="empty-content">Empty snippet</p>';
// A card is a preview: markdown over megabytes would hold the page for seconds, while the editor takes the whole text.
const CARD_CHARACTERS = 100_000;
const CUT_NOTICE =
  '<p class="cut-notice">Only the beginning of this long note is shown here. Open it in the editor to see all of it.</p>';

// Single newlines become line breaks; task-list items come out as disabled check boxes.
const markdown = new Marked({ gfm: true, breaks: true, async: false });

// What GitHub's tag filter refuses in raw HTML; the sanitizer removes what could run.
const FILTERED_TAGS = ["title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext"];
// CSS can fetch from anywhere (url(), image-set()); GitHub drops style attributes too.
const FILTERED_ATTRIBUTES = ["style"];
// Attributes the browser fetches by itself, without a click; a link's href fetches only when followed.
const FETCHING_ATTRIBUTES = new Set(["src", "srcset", "poster", "background", "href", "xlink:href"]);
const SVG_NAMESPACE = "http://www.w3.org/2000/svg";
const XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";

// The program uses no network: a remote image in a note would tell a server that the note was opened.
const purify = DOMPurify(window);
purify.addHook("uponSanitizeAttribute", (node, attribute) => {
  if (fetchesFromElsewhere(node, attribute.attrName, attribute.attrValue)) attribute.keepAttr = false;
});
// A web or mail link opens outside, never in place of the application page, and the page it opens gets no hold on this one.
purify.addHook("afterSanitizeAttributes", (node) => {
  if (node.localName !== "a" && node.localName !== "area") return;
  const href = node.getAttribute("href") ?? node.getAttributeNS(XLINK_NAMESPACE, "href");
  if (href === null || !opensOutside(href)) return;
  node.setAttribute("target", "_blank");
  node.setAttribute("rel", "noopener noreferrer");
});

// Typing a query re-renders every loaded card; the markdown and the sanitizing of a text are done once.
const SANITIZED_KEPT = 1000;
const sanitizedByText = new Map<string, string>();

/** A snippet's text as safe HTML: "Empty snippet" when blank, else rendered markdown with the query words marked; a long text only its beginning. */
export function renderBody(text: string, query: string): string {
  if (text.trim() === "") return EMPTY_BODY;
  const shown = beginning(text);
  // A template's content is inert: nothing in it loads or runs while the marks go in.
  const body = document.createElement("template");
  body.innerHTML = sanitizedHtml(shown);
  markWords(body.content, queryWords(query));
  return shown === text ? body.innerHTML : body.innerHTML + CUT_NOTICE;
}

// Cut after a whole line where there is one, and never between the two halves of a surrogate pair.
function beginning(text: string): string {
  if (text.length <= CARD_CHARACTERS) return text;
  const lineEnd = text.lastIndexOf("\n", CARD_CHARACTERS);
  if (lineEnd > 0) return text.slice(0, lineEnd + 1);
  const last = text.charCodeAt(CARD_CHARACTERS - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? CARD_CHARACTERS - 1 : CARD_CHARACTERS);
}

function sanitizedHtml(text: string): string {
  let html = sanitizedByText.get(text);
  if (html === undefined) {
    html = purify.sanitize(markdown.parse(text, { async: false }), {
      FORBID_TAGS: FILTERED_TAGS,
      FORBID_ATTR: FILTERED_ATTRIBUTES,
    });
    if (sanitizedByText.size >= SANITIZED_KEPT) sanitizedByText.delete(sanitizedByText.keys().next().value as string);
  } else {
    sanitizedByText.delete(text);
  }
  // Most recently used last, so the oldest goes first.
  sanitizedByText.set(text, html);
  return html;
}

function fetchesFromElsewhere(node: Element, name: string, value: string): boolean {
  // SVG reads its paint, clip, mask, marker and filter attributes as CSS, whose url() may name another document.
  if (node.namespaceURI === SVG_NAMESPACE && cssReferencesElsewhere(value)) return true;
  if (!FETCHING_ATTRIBUTES.has(name)) return false;
  if (name.endsWith("href") && (node.localName === "a" || node.localName === "area")) return false;
  return urlsOf(name, value).some(fetchesElsewhere);
}

// Only references into the note itself ("#id") stay; a CSS escape could spell url( in disguise.
function cssReferencesElsewhere(value: string): boolean {
  if (value.includes("\\") && value.includes("(")) return true;
  return [...value.matchAll(/url\(\s*(['"]?)(.*?)\1\s*\)/gisu)].some(([, , target]) => !(target ?? "").startsWith("#"));
}

// A srcset lists candidates "url descriptor, ..."; splitting a data URL at its comma only adds harmless relative pieces.
function urlsOf(attribute: string, value: string): string[] {
  if (attribute !== "srcset") return [value];
  return value.split(",").map((candidate) => candidate.trim().split(/\s+/)[0] ?? "");
}

// Compared by scheme and host, since a custom scheme's origin is opaque ("null") for every page on it.
function fetchesElsewhere(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value, location.href);
  } catch {
    return false;
  }
  return url.protocol !== "data:" && (url.protocol !== location.protocol || url.host !== location.host);
}

// Only text nodes are searched, so tags, attributes and character references stay as they are.
function markWords(root: DocumentFragment, words: string[]): void {
  if (words.length === 0) return;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  for (const text of texts) {
    const units = Array.from(text.data);
    const matches = findMatches(units, words);
    // From the end, so the offsets of earlier matches stay valid while the node is split.
    for (const [first, end] of matches.reverse()) {
      const start = units.slice(0, first).join("").length;
      const length = units.slice(first, end).join("").length;
      const found = text.splitText(start);
      found.splitText(length);
      const mark = document.createElement("mark");
      found.replaceWith(mark);
      mark.append(found);
    }
  }
}
