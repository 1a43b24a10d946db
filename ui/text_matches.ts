/** The words a query highlights: lower-cased, split at runs of white space, empty pieces dropped. */
export function queryWords(query: string): string[] {
  return query
    .toLowerCase()
    .split(/\s+/u)
    .filter((word) => word !== "");
}

/**
 * Where any of `words` (lower case) occurs in a text given as visible units (a character, or what one
 * character reference shows), ignoring case: every occurrence of each word, overlapping ones too,
 * merged into [first, end) unit ranges that neither overlap nor touch, left to right.
 */
export function findMatches(units: readonly string[], words: readonly string[]): [number, number][] {
  // Offsets into the lower-cased text; a match must begin and end on unit boundaries.
  const unitAt = new Map<number, number>();
  let lowered = "";
  units.forEach((unit, index) => {
    unitAt.set(lowered.length, index);
    lowered += unit.toLowerCase();
  });
  unitAt.set(lowered.length, units.length);

  const found: [number, number][] = [];
  for (const word of words) {
    if (word === "") continue;
    // One step on, not past the match: "ana" occurs twice in "banana".
    for (let at = lowered.indexOf(word); at >= 0; at = lowered.indexOf(word, at + 1)) {
      const first = unitAt.get(at);
      const end = unitAt.get(at + word.length);
      if (first !== undefined && end !== undefined) found.push([first, end]);
    }
  }
  return merged(found);
}

// One mark per run of matched text: "plan" and "net" over "planet" mark the whole word once.
function merged(ranges: [number, number][]): [number, number][] {
  ranges.sort((a, b) => a[0] - b[0]);
  const runs: [number, number][] = [];
  for (const [first, end] of ranges) {
    const last = runs.at(-1);
    if (last !== undefined && first <= last[1]) last[1] = Math.max(last[1], end);
    else runs.push([first, end]);
  }
  return runs;
}
