import { type Snippet, snippetKey } from "../state/index.ts";

/** One line of the left panel's list: a date divider, or the row of the snippet at `index`. A row's key starts with its date, a divider's never does. */
export type ListLine =
  { kind: "divider"; key: string; date: string } | { kind: "row"; key: string; snippet: Snippet; index: number };

/** The heights of the list's two kinds of line, margins included. */
export interface LineHeights {
  row: number;
  divider: number;
}

/** The list's lines, where each starts (`tops` has one more item: the whole height), and the line of each snippet. */
export interface ListLayout {
  lines: ListLine[];
  tops: Float64Array;
  lineOfRow: Int32Array;
}

/** The lines `first` up to (not including) `end`, and the room the lines above and below them take. */
export interface ShownLines {
  first: number;
  end: number;
  above: number;
  below: number;
}

/** Lays out the list: a divider before the first row and before every row whose date differs from the row above. */
export function listLayout(list: readonly Snippet[], heights: LineHeights): ListLayout {
  const lines: ListLine[] = [];
  const lineOfRow = new Int32Array(list.length);
  list.forEach((snippet, index) => {
    const key = snippetKey(snippet);
    if (index === 0 || snippet.date !== list[index - 1]?.date)
      lines.push({ kind: "divider", key: `divider|${key}`, date: snippet.date });
    lineOfRow[index] = lines.length;
    lines.push({ kind: "row", key, snippet, index });
  });
  const tops = new Float64Array(lines.length + 1);
  lines.forEach((line, i) => (tops[i + 1] = (tops[i] ?? 0) + (line.kind === "row" ? heights.row : heights.divider)));
  return { lines, tops, lineOfRow };
}

/** The lines that reach into the band from `from` to `to` (pixels from the list's top), so only they need elements. */
export function shownLines(layout: ListLayout, from: number, to: number): ShownLines {
  const count = layout.lines.length;
  const first = Math.min(firstTopAbove(layout.tops, count, from, 1), count);
  const end = Math.max(firstTopAbove(layout.tops, count, to, 0), first);
  const whole = layout.tops[count] ?? 0;
  return { first, end, above: layout.tops[first] ?? 0, below: whole - (layout.tops[end] ?? whole) };
}

/** The first line i whose edge `tops[i + shift]` lies below `y`; `count` when none does. */
function firstTopAbove(tops: Float64Array, count: number, y: number, shift: number): number {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((tops[middle + shift] ?? Infinity) > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The scroll offset that brings row `index` wholly into a view of `height` at `scrollTop`, by the shorter way; null when it is in view. */
export function scrollToShowRow(layout: ListLayout, index: number, scrollTop: number, height: number): number | null {
  const line = layout.lineOfRow[index];
  if (line === undefined) return null;
  const top = layout.tops[line] ?? 0;
  const bottom = layout.tops[line + 1] ?? top;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + height) return Math.min(top, bottom - height);
  return null;
}

/** A line to draw, and the room between it and the line drawn before it. */
export interface DrawnLine {
  line: ListLine;
  spaceBefore: number;
}

/** The lines to draw, and the room before the first and after the last. */
export interface DrawnLines {
  lines: DrawnLine[];
  above: number;
  below: number;
}

/**
 * The lines shown and, wherever they lie, the lines of row `kept` (the one holding the focus) and of the rows beside
 * it, so that keys and Tab go on from it as from a row of a list drawn whole.
 */
export function drawnLines(layout: ListLayout, shown: ShownLines, kept: number | null): DrawnLines {
  const ranges = [{ first: shown.first, end: shown.end }];
  const count = layout.lineOfRow.length;
  if (kept !== null && kept >= 0 && kept < count) {
    const first = layout.lineOfRow[Math.max(0, kept - 1)] ?? 0;
    ranges.push({ first, end: (layout.lineOfRow[Math.min(count - 1, kept + 1)] ?? first) + 1 });
  }
  const merged: { first: number; end: number }[] = [];
  for (const range of ranges.filter((range) => range.end > range.first).sort((a, b) => a.first - b.first)) {
    const last = merged.at(-1);
    if (last && range.first <= last.end) last.end = Math.max(last.end, range.end);
    else merged.push({ ...range });
  }
  const top = (line: number) => layout.tops[line] ?? 0;
  const lines = merged.flatMap((range, k) =>
    layout.lines.slice(range.first, range.end).map((line, j) => ({
      line,
      spaceBefore: j === 0 && k > 0 ? top(range.first) - top(merged[k - 1]?.end ?? 0) : 0,
    })),
  );
  const [first, last] = [merged[0], merged.at(-1)];
  if (!first || !last) return { lines, above: shown.above, below: shown.below };
  return { lines, above: top(first.first), below: top(layout.lines.length) - top(last.end) };
}
