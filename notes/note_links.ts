import MarkdownIt from "markdown-it";

/** A link in a note's text to a note file of its folder: the file it names and where its address stands. */
export interface NoteLink {
  /** The file name the address names, decoded. */
  target: string;
  /** Where the address stands in the text, its angle brackets included. */
  from: number;
  to: number;
}

// Only its block parser and link helpers are used: where code lies, and CommonMark's reading of an address.
const md = new MarkdownIt({ html: true });
// Lines of these blocks are shown as they are, so what looks like a link in them is none.
const VERBATIM = new Set(["fence", "code_block", "html_block"]);
// An unclosed "[" is sought no further: without a bound, a run of them would cost the square of the text.
const LONGEST_LINK_TEXT = 1000;
// A relative link is read against a stand-in for the folder, the way a browser reads it: "./", "%20", "#part".
const FOLDER = new URL("https://folder.invalid/notes/");

/** The file name of a note of the folder that a link's address names, relative to the folder; null for any other. */
export function linkedFileName(href: string): string | null {
  if (absoluteUrl(href) !== null) return null;
  let url: URL;
  try {
    url = new URL(href, FOLDER);
  } catch {
    return null;
  }
  // Notes lie directly in the folder: a host, a path of folders or a query names none.
  if (url.origin !== FOLDER.origin || url.search !== "" || !url.pathname.startsWith(FOLDER.pathname)) return null;
  const encoded = url.pathname.slice(FOLDER.pathname.length);
  if (encoded === "" || encoded.includes("/")) return null;
  try {
    const name = decodeURIComponent(encoded);
    // An encoded "/" still names a path, which no note's file name holds.
    return name.endsWith(".md") && !name.includes("/") ? name : null;
  } catch {
    return null;
  }
}

/** Every inline link and link reference definition of the text whose address names a note file of the folder. */
export function noteLinksIn(text: string): NoteLink[] {
  // Most notes link nowhere: they are not parsed at all.
  if (!text.includes(".md")) return [];
  const links: NoteLink[] = [];
  for (const [start, end] of linkableStretches(text)) scanStretch(text, start, end, links);
  return links;
}

/** The distinct note file names the text links to. */
export function linkedFileNames(text: string): string[] {
  return [...new Set(noteLinksIn(text).map((link) => link.target))];
}

/**
 * The text with every link to `oldName` pointing at `newName` instead, each address in its own form (encoded or
 * in angle brackets, "./", "#part"); null when no link names `oldName`.
 */
export function carryLinks(text: string, oldName: string, newName: string): string | null {
  const moved = noteLinksIn(text).filter((link) => link.target === oldName);
  if (moved.length === 0) return null;
  let carried = "";
  let at = 0;
  for (const link of moved) {
    carried += text.slice(at, link.from) + readdressed(text.slice(link.from, link.to), newName);
    at = link.to;
  }
  return carried + text.slice(at);
}

function readdressed(address: string, name: string): string {
  const angled = address.startsWith("<");
  const inner = angled ? address.slice(1, -1) : address;
  const hash = inner.indexOf("#");
  const path = hash < 0 ? inner : inner.slice(0, hash);
  const fragment = hash < 0 ? "" : inner.slice(hash);
  const prefix = /^(\.\/)*/.exec(path)?.[0] ?? "";
  return angled ? `<${prefix}${angledName(name)}${fragment}>` : `${prefix}${encodedName(name)}${fragment}`;
}

// Between angle brackets spaces may stay; what would end the address or start its fragment or query may not.
function angledName(name: string): string {
  return name.replace(/[%#?<>\\]/g, (character) => `%${character.charCodeAt(0).toString(16).toUpperCase()}`);
}

/** A file name as a bare link address: encoded, with no spaces, its parentheses paired. */
export function encodedName(name: string): string {
  const encoded = encodeURIComponent(name);
  return parenthesesPair(encoded) ? encoded : encoded.replace(/\(/g, "%28").replace(/\)/g, "%29");
}

function parenthesesPair(text: string): boolean {
  let depth = 0;
  for (const character of text) {
    if (character === "(") depth += 1;
    if (character === ")" && --depth < 0) return false;
  }
  return depth === 0;
}

// The stretches of the text outside code and HTML blocks, as [start, end) offsets.
function linkableStretches(text: string): [number, number][] {
  const lineStarts = [0];
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) lineStarts.push(i + 1);
  const offset = (line: number) => (line < lineStarts.length ? (lineStarts[line] ?? text.length) : text.length);
  const stretches: [number, number][] = [];
  let start = 0;
  for (const token of md.parse(text, {})) {
    if (!VERBATIM.has(token.type) || token.map === null) continue;
    const [first, last] = token.map;
    if (offset(first) > start) stretches.push([start, offset(first)]);
    start = Math.max(start, offset(last));
  }
  if (start < text.length) stretches.push([start, text.length]);
  return stretches;
}

function scanStretch(text: string, start: number, end: number, links: NoteLink[]): void {
  let i = start;
  while (i < end) {
    const character = text[i];
    if (character === "\\") i += 2;
    else if (character === "`") i = afterCodeSpan(text, i, end);
    else if (character === "!" && text[i + 1] === "[") {
      // An image is no link: its address is passed over whole.
      i = linkAt(text, i + 1, end)?.end ?? i + 2;
    } else if (character === "[") {
      const link = linkAt(text, i, end) ?? definitionAt(text, i, start, end);
      if (link === null) {
        i += 1;
        continue;
      }
      const target = linkedFileName(md.normalizeLink(link.destination));
      if (target !== null) links.push({ target, from: link.from, to: link.to });
      i = link.end;
    } else i += 1;
  }
}

interface FoundLink {
  destination: string;
  from: number;
  to: number;
  end: number;
}

// `[text](address "title")` with its "[" at `open`.
function linkAt(text: string, open: number, end: number): FoundLink | null {
  const close = closingBracket(text, open, end);
  if (close < 0 || text[close + 1] !== "(") return null;
  const from = skipSpace(text, close + 2, end);
  const address = addressAt(text, from, end);
  if (address === null) return null;
  let at = skipSpace(text, address.to, end);
  if (at > address.to && text[at] !== ")") {
    const title = md.helpers.parseLinkTitle(text, at, end);
    if (!title.ok) return null;
    at = skipSpace(text, title.pos, end);
  }
  if (text[at] !== ")") return null;
  return { ...address, end: at + 1 };
}

// `[label]: address` at the start of a line, up to three spaces in.
function definitionAt(text: string, open: number, start: number, end: number): FoundLink | null {
  const lineStart = text.lastIndexOf("\n", open - 1) + 1;
  if (lineStart < start || !/^ {0,3}$/.test(text.slice(lineStart, open))) return null;
  const close = closingBracket(text, open, end);
  if (close < 0 || text[close + 1] !== ":") return null;
  const address = addressAt(text, skipSpace(text, close + 2, end), end);
  return address === null ? null : { ...address, end: address.to };
}

function addressAt(text: string, from: number, end: number): Omit<FoundLink, "end"> | null {
  const parsed = md.helpers.parseLinkDestination(text, from, end);
  if (!parsed.ok || parsed.str === "") return null;
  return { destination: parsed.str, from, to: parsed.pos };
}

// The "]" that closes the "[" at `open` within one paragraph, passing over escapes and code spans; -1 if none.
function closingBracket(text: string, open: number, end: number): number {
  const bound = Math.min(end, open + LONGEST_LINK_TEXT);
  let depth = 0;
  for (let i = open; i < bound; i++) {
    const character = text[i];
    if (character === "\\") i += 1;
    else if (character === "`") i = afterCodeSpan(text, i, bound) - 1;
    else if (character === "[") depth += 1;
    else if (character === "]" && --depth === 0) return i;
    else if (character === "\n" && /^\n[ \t]*\n/.test(text.slice(i, i + 80))) return -1;
  }
  return -1;
}

// Past the code span opened by the run of backticks at `at`; past the run alone when nothing closes it.
function afterCodeSpan(text: string, at: number, end: number): number {
  let run = at;
  while (run < end && text[run] === "`") run += 1;
  const fence = text.slice(at, run);
  for (let i = text.indexOf(fence, run); i >= 0 && i < end; i = text.indexOf(fence, i + fence.length)) {
    let after = i + fence.length;
    if (text[after] !== "`" && text[i - 1] !== "`") return after;
    while (text[after] === "`") after += 1;
    i = after - fence.length;
  }
  return run;
}

// Spaces and tabs, and at most one line end.
function skipSpace(text: string, at: number, end: number): number {
  let lineEnds = 0;
  while (at < end && (text[at] === " " || text[at] === "\t" || (text[at] === "\n" && lineEnds++ === 0))) at += 1;
  return at;
}

function absoluteUrl(href: string): URL | null {
  try {
    return new URL(href);
  } catch {
    return null;
  }
}
