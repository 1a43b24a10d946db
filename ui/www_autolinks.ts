import type { MarkdownIt, StateInline } from "markdown-it";

const W = 0x77;
// The characters at which markdown-it's own text rule stops, for another rule to look.
const TERMINATORS = new Set([..."\n!#$%&*+-:<=>@[\\]^_`{}~"].map((character) => character.charCodeAt(0)));
// GFM starts a "www." link only at the start of a line, after white space or after one of *_~(.
const BEFORE_WWW = /^$|[\s*_~(]/u;
// "www.", a domain of segments between periods, then anything up to white space or "<".
const ADDRESS = /www(?:\.[\p{L}\p{N}_-]+)+[^\s<]*/uy;
const DOMAIN = /^[^/?#]*/u;
const TRAILING_PUNCTUATION = "?!.,:*_~";
const ALPHANUMERIC = /[\p{L}\p{N}]/u;

/**
 * GFM's autolinks on top of linkify's (http, https, ftp and mail addresses): a word starting "www." is a web link,
 * read before emphasis and strikethrough, as markdown-it reads "https://" ones, so "www.example.org/~me" stays
 * whole; a bare "//host" is no link.
 */
export function wwwAutolinks(md: MarkdownIt): void {
  md.linkify.add("//", null);
  md.inline.ruler.at("text", textUpToWww);
  md.inline.ruler.before("text", "www_autolink", wwwLink);
}

function startsWww(source: string, position: number): boolean {
  return (
    source.charCodeAt(position) === W &&
    source.startsWith("www.", position) &&
    BEFORE_WWW.test(source.charAt(position - 1))
  );
}

// markdown-it's text rule, stopping also where a word starts with "www.".
function textUpToWww(state: StateInline, silent: boolean): boolean {
  let position = state.pos;
  while (position < state.posMax) {
    const code = state.src.charCodeAt(position);
    if (TERMINATORS.has(code) || (position > state.pos && startsWww(state.src, position))) break;
    position++;
  }
  if (position === state.pos) return false;
  if (!silent) state.pending += state.src.slice(state.pos, position);
  state.pos = position;
  return true;
}

function wwwLink(state: StateInline, silent: boolean): boolean {
  if (silent || !state.md.options.linkify || state.linkLevel > 0 || !startsWww(state.src, state.pos)) return false;
  const text = addressAt(state.src, state.pos, state.posMax);
  if (text === null) return false;
  const href = state.md.normalizeLink(`http://${text}`);
  if (!state.md.validateLink(href)) return false;
  const open = state.push("link_open", "a", 1);
  open.attrs = [["href", href]];
  open.markup = "linkify";
  open.info = "auto";
  state.push("text", "", 0).content = state.md.normalizeLinkText(text);
  const close = state.push("link_close", "a", -1);
  close.markup = "linkify";
  close.info = "auto";
  state.pos += text.length;
  return true;
}

// The address GFM links at `position`, up to `end`, or null where its domain is no valid one.
function addressAt(source: string, position: number, end: number): string | null {
  ADDRESS.lastIndex = position;
  const found = ADDRESS.exec(source)?.[0].slice(0, end - position);
  if (found === undefined) return null;
  const address = withoutTrailing(found);
  const segments = (DOMAIN.exec(address)?.[0] ?? "").split(".");
  // No underscore in the last two segments of the domain.
  return segments.length < 2 || segments.slice(-2).some((segment) => segment === "" || segment.includes("_"))
    ? null
    : address;
}

// Closing punctuation, an unmatched ")" and what looks like a character reference ("&hl;") end the link before
// them. One step back at a time, so a long run of them costs no more than its length.
function withoutTrailing(address: string): string {
  let end = address.length;
  let unmatched = count(address, ")") - count(address, "(");
  while (end > 0) {
    const last = address.charAt(end - 1);
    if (TRAILING_PUNCTUATION.includes(last)) end -= 1;
    else if (last === ")" && unmatched > 0) [end, unmatched] = [end - 1, unmatched - 1];
    else if (last === ";" && referenceBefore(address, end - 1) > 0) end = referenceBefore(address, end - 1);
    else break;
  }
  return address.slice(0, end);
}

// Where "&name" starts when it ends at `semicolon`, else 0.
function referenceBefore(address: string, semicolon: number): number {
  let start = semicolon;
  while (start > 0 && ALPHANUMERIC.test(address.charAt(start - 1))) start--;
  return start < semicolon && address.charAt(start - 1) === "&" ? start - 1 : 0;
}

function count(text: string, character: string): number {
  let found = 0;
  for (const each of text) if (each === character) found++;
  return found;
}
