import type { Delimiter, MarkdownIt, StateInline } from "markdown-it";

const TILDE = 0x7e;
// Each run length pairs only with its own: delimiters pair by marker, so one tilde gets a marker no character has.
const MARKERS = new Map([
  [1, TILDE + 0x10000],
  [2, TILDE],
]);
const STRIKE_MARKERS = new Set(MARKERS.values());

/**
 * GFM's strikethrough in place of markdown-it's, which reads "~one~" as text and "~~~three~~~" as a struck
 * "three" between tildes: a run of one or two tildes opens or closes, pairing with a run of the same length,
 * and a longer run stays text.
 */
export function gfmStrikethrough(md: MarkdownIt): void {
  md.inline.ruler.at("strikethrough", tokenize);
  md.inline.ruler2.at("strikethrough", (state) => {
    strike(state, state.delimiters);
    for (const meta of state.tokens_meta) if (meta?.delimiters !== undefined) strike(state, meta.delimiters);
    return true;
  });
}

function tokenize(state: StateInline, silent: boolean): boolean {
  if (silent || state.src.charCodeAt(state.pos) !== TILDE) return false;
  const scanned = state.scanDelims(state.pos, true);
  const marker = MARKERS.get(scanned.length);
  const token = state.push("text", "", 0);
  token.content = "~".repeat(scanned.length);
  if (marker !== undefined) {
    state.delimiters.push({
      marker,
      length: 0,
      token: state.tokens.length - 1,
      end: -1,
      open: scanned.can_open,
      close: scanned.can_close,
    });
  }
  state.pos += scanned.length;
  return true;
}

// The pairs that markdown-it's balancing found become <del> … </del>.
function strike(state: StateInline, delimiters: readonly Delimiter[]): void {
  for (const opener of delimiters) {
    if (!STRIKE_MARKERS.has(opener.marker) || opener.end === -1) continue;
    const closer = delimiters[opener.end];
    const open = state.tokens[opener.token];
    const close = closer === undefined ? undefined : state.tokens[closer.token];
    if (open === undefined || close === undefined) continue;
    Object.assign(open, { type: "del_open", tag: "del", nesting: 1, markup: open.content, content: "" });
    Object.assign(close, { type: "del_close", tag: "del", nesting: -1, markup: close.content, content: "" });
  }
}
