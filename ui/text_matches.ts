/** The words a query highlights: lower-cased, split at runs of white space, empty pieces dropped. */
export function queryWords(query: string): string[] {
  return query
    .toLowerCase()
    .split(/\s+/u)
    .filter((word) => word !== "");
}

/**
 * Where `word` (lower case) occurs in a text given as visible units (a character, or what one
 * character reference shows): non-overlapping [first, end) unit ranges, left to right, ignoring case.
 */
export function findMatches(units: readonly string[], word: string): [number, number][] {
  if (word === "") return [];
  // Offsets into the lower-cased text; a match must begin and end on unit boundaries.
  const unitAt = new Map<number, number>();
  let lowered = "";
  units.forEach((unit, index) => {
    unitAt.set(lowered.length, index);
    lowered += unit.toLowerCase();
  });
  unitAt.set(lowered.length, units.length);

  const matches: [number, number][] = [];
  let from = 0;
  for (let at = lowered.indexOf(word, from); at >= 0; at = lowered.indexOf(word, from)) {
    const first = unitAt.get(at);
    const end = unitAt.get(at + word.length);
    if (first === undefined || end === undefined) {
      from = at + 1;
      continue;
    }
    matches.push([first, end]);
    from = at + word.length;
  }
  return matches;
}
