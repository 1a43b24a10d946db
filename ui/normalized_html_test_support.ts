/**
 * HTML in the form the CommonMark test runner compares (its normalize.py, on Python's HTMLParser): white
 * space collapsed outside <pre> and dropped around block tags, attributes sorted, self-closing tags opened, and
 * references decoded except for <, >, & and ", so two renderings that differ in nothing a reader sees compare equal.
 */
export function normalizedHtml(html: string): string {
  const normalizer = new Normalizer();
  normalizer.feed(html);
  return normalizer.output;
}

const BLOCK_TAGS = new Set(
  (
    "article header aside hgroup blockquote hr iframe body li map button object canvas ol caption output col p " +
    "colgroup pre dd progress div section dl table td dt tbody embed textarea fieldset tfoot figcaption th figure " +
    "thead footer tr form ul h1 h2 h3 h4 h5 h6 video script style"
  ).split(" "),
);
// Elements whose content the parser takes as text up to their end tag.
const RAW_TEXT = new Set(["script", "style"]);
// A tag name, then anything up to a ">" outside quotes.
const START_TAG = /<([a-zA-Z][^\t\n\r\f />\0]*)((?:'[^']*'|"[^"]*"|[^'">])*)>/y;
const ATTRIBUTE = /(?<=['"\s/])([^\s/>][^\s/=>]*)(?:\s*=+\s*('[^']*'|"[^"]*"|(?!['"])[^>\s]*))?/g;
const END_TAG = /<\/([a-zA-Z][^\t\n\r\f />\0]*)[^>]*>/y;
const CHARACTER_REFERENCE = /&#(?:([0-9]+)|[xX]([0-9a-fA-F]+));?/y;
const NAMED_REFERENCE = /&([a-zA-Z][-.a-zA-Z0-9]*);?/y;

type Last = "starttag" | "endtag" | "data" | "ref" | "comment" | "decl" | "pi";

class Normalizer {
  output = "";
  private last: Last = "starttag";
  private lastTag = "";
  private inPre = false;

  feed(html: string): void {
    let at = 0;
    while (at < html.length) {
      const found = html.indexOf("<", at);
      const next = found < 0 ? html.length : found;
      if (next > at) {
        this.text(html.slice(at, next));
        at = next;
      } else {
        at = this.markup(html, at);
      }
    }
  }

  // One construct starting with "<" at `at`; where the input goes on after it.
  private markup(html: string, at: number): number {
    for (const [opening, closing, kind] of [
      ["<!--", "-->", "comment"],
      ["<![CDATA[", "]]>", "cdata"],
      ["<!", ">", "decl"],
      ["<?", ">", "pi"],
    ] as const) {
      if (!html.startsWith(opening, at)) continue;
      const end = html.indexOf(closing, at + opening.length);
      if (end < 0) break;
      const inside = html.slice(at + opening.length, end);
      if (kind === "cdata") this.output += `${opening}${inside}${closing}`;
      else this.emit(kind, kind === "comment" ? `<!--${inside}-->` : `${opening}${inside}>`);
      return end + closing.length;
    }
    END_TAG.lastIndex = at;
    const end = END_TAG.exec(html);
    if (end !== null) {
      this.endTag((end[1] ?? "").toLowerCase());
      return END_TAG.lastIndex;
    }
    START_TAG.lastIndex = at;
    const start = START_TAG.exec(html);
    if (start === null) {
      this.data("<");
      return at + 1;
    }
    const tag = (start[1] ?? "").toLowerCase();
    const inside = start[2] ?? "";
    const selfClosing = inside.endsWith("/");
    this.startTag(tag, attributes(selfClosing ? inside.slice(0, -1) : inside));
    if (selfClosing) [this.lastTag, this.last] = [tag, "endtag"];
    return RAW_TEXT.has(tag) ? this.rawText(html, START_TAG.lastIndex, tag) : START_TAG.lastIndex;
  }

  private rawText(html: string, at: number, tag: string): number {
    const end = html.toLowerCase().indexOf(`</${tag}`, at);
    const stop = end < 0 ? html.length : end;
    if (stop > at) this.data(html.slice(at, stop));
    return stop;
  }

  // Text with its references, each of which the runner handles on its own.
  private text(text: string): void {
    let at = 0;
    let plain = "";
    const flush = (): void => {
      if (plain !== "") this.data(plain);
      plain = "";
    };
    while (at < text.length) {
      const reference = text.charAt(at) === "&" ? referenceAt(text, at) : null;
      if (reference === null) {
        plain += text.charAt(at);
        at += 1;
        continue;
      }
      flush();
      this.emit("ref", reference.shown);
      at = reference.end;
    }
    flush();
  }

  private data(text: string): void {
    const afterTag = this.last === "endtag" || this.last === "starttag";
    const afterBlockTag = afterTag && BLOCK_TAGS.has(this.lastTag);
    let data = afterTag && this.lastTag === "br" ? text.replace(/^\n+/u, "") : text;
    if (!this.inPre) data = data.replace(/\s+/gu, " ");
    if (afterBlockTag && !this.inPre) data = this.last === "starttag" ? data.trimStart() : data.trim();
    this.emit("data", data);
  }

  private startTag(tag: string, attributes: [string, string | null][]): void {
    if (tag === "pre") this.inPre = true;
    if (BLOCK_TAGS.has(tag)) this.output = this.output.trimEnd();
    const shown = attributes
      .sort(([a, x], [b, y]) => (a === b ? (x ?? "").localeCompare(y ?? "") : a < b ? -1 : 1))
      .map(([name, value]) => (value === null ? ` ${name}` : ` ${name}="${escaped(value)}"`))
      .join("");
    this.output += `<${tag}${shown}>`;
    [this.lastTag, this.last] = [tag, "starttag"];
  }

  private endTag(tag: string): void {
    if (tag === "pre") this.inPre = false;
    else if (BLOCK_TAGS.has(tag)) this.output = this.output.trimEnd();
    this.output += `</${tag}>`;
    [this.lastTag, this.last] = [tag, "endtag"];
  }

  private emit(kind: Last, text: string): void {
    this.output += text;
    this.last = kind;
  }
}

function attributes(source: string): [string, string | null][] {
  return [...` ${source}`.matchAll(ATTRIBUTE)].map(([, name = "", value]) => [
    name.toLowerCase(),
    value === undefined ? null : decoded(/^(['"]).*\1$/su.test(value) ? value.slice(1, -1) : value),
  ]);
}

// A reference as the runner shows it, or null where "&" starts none.
function referenceAt(text: string, at: number): { shown: string; end: number } | null {
  CHARACTER_REFERENCE.lastIndex = at;
  const numeric = CHARACTER_REFERENCE.exec(text);
  if (numeric !== null) {
    const code = numeric[1] !== undefined ? Number(numeric[1]) : Number.parseInt(numeric[2] ?? "", 16);
    const shown = code <= 0x10ffff ? escaped(String.fromCodePoint(code)) : numeric[0];
    return { shown, end: CHARACTER_REFERENCE.lastIndex };
  }
  NAMED_REFERENCE.lastIndex = at;
  const named = NAMED_REFERENCE.exec(text);
  if (named === null) return null;
  const character = decoded(`&${named[1] ?? ""};`);
  return {
    shown: character.startsWith("&") && character.length > 1 ? named[0] : escaped(character),
    end: NAMED_REFERENCE.lastIndex,
  };
}

function escaped(text: string): string {
  return text.replace(/&/gu, "&amp;").replace(/</gu, "&lt;").replace(/>/gu, "&gt;").replace(/"/gu, "&quot;");
}

// The browser's own table of references.
function decoded(text: string): string {
  const holder = document.createElement("textarea");
  holder.innerHTML = text;
  return holder.value;
}
