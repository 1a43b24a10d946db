// A definition starts a line, after at most three spaces, with its whole label and a colon; one in a quote or a
// list item, or with a label over several lines, is left out.
const DEFINITION_START = /^ {0,3}\[(?:[^\\[\]]|\\.){0,999}\]:/u;
// Markdown reads what this scan finds: a note of nothing but definitions must not cost more than a card's text.
const CARRIED_CHARACTERS = 1_000_000;
// A code fence, also indented or quoted, as in a list item or a quote: what it holds is code, never a definition.
const FENCE = /^[ \t>]*(`{3,}|~{3,})(.*)$/u;
const BLANK = /^[ \t]*$/u;
// Lines after which a definition may start, as after a blank line: an ATX heading or a thematic break.
const ENDS_PARAGRAPH = /^ {0,3}(?:#{1,6}(?:[ \t]|$)|([-*_])(?:[ \t]*\1){2,}[ \t]*$)/u;
// The first characters of the lines above: a line starting otherwise starts a paragraph or goes on with one.
const MAY_MATTER = new Set([..." \t\r>`~[#-*_"].map((character) => character.charCodeAt(0)));
const NEWLINE = 0x0a;
const CARRIAGE_RETURN = 0x0d;

interface Fence {
  marker: string;
  length: number;
}

/**
 * The source of the runs of lines that may hold link reference definitions in `text` and do not end before
 * `from`: each starts with a definition's label where a paragraph could start, outside fenced code, and runs to
 * a blank line or a fence; the first million characters of them. One pass over the lines, with no parsing.
 */
export function definitionsFrom(text: string, from: number): string {
  const runs: string[] = [];
  let room = CARRIED_CHARACTERS;
  let fence: Fence | null = null;
  let mayStart = true;
  let runStart = -1;
  const endRun = (at: number): void => {
    if (runStart >= 0 && at > from) {
      // Whole lines only, so no address is cut short.
      const end = at - runStart <= room ? at : text.lastIndexOf("\n", runStart + room) + 1;
      runs.push(text.slice(runStart, Math.max(runStart, end)));
      room = end === at ? room - (at - runStart) : 0;
    }
    runStart = -1;
  };
  for (let start = 0; start < text.length && room > 0;) {
    const newline = text.indexOf("\n", start);
    const end = newline < 0 ? text.length : newline;
    const first = text.charCodeAt(start);
    if (first === NEWLINE) {
      if (fence === null) {
        endRun(start);
        mayStart = true;
      }
    } else if (!MAY_MATTER.has(first)) {
      if (fence === null && runStart < 0) mayStart = false;
    } else {
      const line = text.slice(start, text.charCodeAt(end - 1) === CARRIAGE_RETURN ? end - 1 : end);
      if (fence !== null) {
        if (closes(line, fence)) {
          fence = null;
          mayStart = true;
        }
      } else if (BLANK.test(line)) {
        endRun(start);
        mayStart = true;
      } else if ((fence = opens(line)) !== null) {
        endRun(start);
      } else if (runStart < 0) {
        if (mayStart && DEFINITION_START.test(line)) runStart = start;
        else mayStart = ENDS_PARAGRAPH.test(line);
      }
    }
    start = end + 1;
  }
  endRun(text.length);
  return runs.join("\n\n");
}

function opens(line: string): Fence | null {
  const found = FENCE.exec(line);
  const [, marker = "", info = ""] = found ?? [];
  // A backtick in the info string makes the line a code span instead.
  if (found === null || (marker.startsWith("`") && info.includes("`"))) return null;
  return { marker: marker.charAt(0), length: marker.length };
}

function closes(line: string, fence: Fence): boolean {
  const found = FENCE.exec(line);
  const [, marker = "", rest = ""] = found ?? [];
  return found !== null && marker.startsWith(fence.marker) && marker.length >= fence.length && BLANK.test(rest);
}
