/** How a file ends its lines: one end for every line, or, in a file that mixes them, its whole text to match lines against. */
export type LineEnds = { kind: "uniform"; end: string } | { kind: "mixed"; original: string };

const LINE_END = /\r\n|\r|\n/g;
// Beyond this many cells the changed middle of a mixed file is not matched line by line: its lines take the common end.
const MATCH_CELLS = 1 << 22;

/** The text with every line end as "\n", as the editor holds it, and the file's own ends; null ends when it has only "\n". */
export function readLineEnds(raw: string): { text: string; ends: LineEnds | null } {
  if (!raw.includes("\r")) return { text: raw, ends: null };
  const found = raw.match(LINE_END) ?? [];
  const first = found[0] ?? "\n";
  const text = raw.replace(/\r\n?/g, "\n");
  return {
    text,
    ends: found.every((end) => end === first) ? { kind: "uniform", end: first } : { kind: "mixed", original: raw },
  };
}

/** `edited` with the file's own line ends: a line kept from the file keeps its end, a new or changed one takes the most common. */
export function writeLineEnds(ends: LineEnds | null, edited: string): string {
  if (ends === null) return edited;
  const lines = edited.replace(/\r\n?/g, "\n").split("\n");
  if (ends.kind === "uniform") return lines.join(ends.end);
  const original = splitLines(ends.original);
  const common = mostCommonEnd(original.map((line) => line.end));
  const kept = matchLines(
    original.map((line) => line.text),
    lines,
  );
  return lines
    .map((line, i) => (i === lines.length - 1 ? line : line + (original[kept[i] ?? -1]?.end || common)))
    .join("");
}

function splitLines(raw: string): { text: string; end: string }[] {
  const lines: { text: string; end: string }[] = [];
  let start = 0;
  for (const match of raw.matchAll(LINE_END)) {
    lines.push({ text: raw.slice(start, match.index), end: match[0] });
    start = match.index + match[0].length;
  }
  lines.push({ text: raw.slice(start), end: "" });
  return lines;
}

// Ties go to the end met first.
function mostCommonEnd(ends: readonly string[]): string {
  const counts = new Map<string, number>();
  for (const end of ends) if (end !== "") counts.set(end, (counts.get(end) ?? 0) + 1);
  let best = "\n";
  let bestCount = 0;
  for (const [end, count] of counts) {
    if (count > bestCount) [best, bestCount] = [end, count];
  }
  return best;
}

/** For each line of `after`, the index of the line of `before` it was kept from (a longest common subsequence), or undefined. */
function matchLines(before: readonly string[], after: readonly string[]): (number | undefined)[] {
  const kept = new Array<number | undefined>(after.length);
  let head = 0;
  while (head < before.length && head < after.length && before[head] === after[head]) kept[head] = head++;
  let tail = 0;
  while (
    tail < before.length - head &&
    tail < after.length - head &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]
  ) {
    kept[after.length - 1 - tail] = before.length - 1 - tail;
    tail++;
  }
  const rows = before.length - head - tail;
  const columns = after.length - head - tail;
  if (rows === 0 || columns === 0 || (rows + 1) * (columns + 1) > MATCH_CELLS) return kept;
  // lengths[r][c]: the longest common run of the middle's lines from r and c on.
  const width = columns + 1;
  const lengths = new Uint32Array((rows + 1) * width);
  for (let r = rows - 1; r >= 0; r--) {
    for (let c = columns - 1; c >= 0; c--) {
      lengths[r * width + c] =
        before[head + r] === after[head + c]
          ? (lengths[(r + 1) * width + c + 1] ?? 0) + 1
          : Math.max(lengths[(r + 1) * width + c] ?? 0, lengths[r * width + c + 1] ?? 0);
    }
  }
  for (let r = 0, c = 0; r < rows && c < columns;) {
    if (before[head + r] === after[head + c]) kept[head + c++] = head + r++;
    else if ((lengths[(r + 1) * width + c] ?? 0) >= (lengths[r * width + c + 1] ?? 0)) r++;
    else c++;
  }
  return kept;
}
