let previous = new Int32Array(64);
let current = new Int32Array(64);

/** The Levenshtein distance of two strings over UTF-16 code units, or `limit + 1` as soon as it must exceed `limit`. */
export function boundedEditDistance(a: string, b: string, limit: number): number {
  const over = limit + 1;
  const width = b.length;
  if (Math.abs(a.length - width) > limit) return over;
  if (previous.length < width + 2) {
    previous = new Int32Array(width * 2 + 2);
    current = new Int32Array(width * 2 + 2);
  }
  for (let j = 0; j <= width; j++) previous[j] = Math.min(j, over);
  // Only cells within `limit` of the diagonal can stay within `limit`; the cells just outside the band read as `over`.
  for (let i = 1; i <= a.length; i++) {
    const from = Math.max(1, i - limit);
    const to = Math.min(width, i + limit);
    let rowMinimum = (current[from - 1] = from === 1 ? Math.min(i, over) : over);
    const code = a.charCodeAt(i - 1);
    for (let j = from; j <= to; j++) {
      let value = (previous[j - 1] ?? over) + (code === b.charCodeAt(j - 1) ? 0 : 1);
      const above = (previous[j] ?? over) + 1;
      if (above < value) value = above;
      const left = (current[j - 1] ?? over) + 1;
      if (left < value) value = left;
      if (value > over) value = over;
      current[j] = value;
      if (value < rowMinimum) rowMinimum = value;
    }
    if (to < width) current[to + 1] = over;
    if (rowMinimum > limit) return over;
    [previous, current] = [current, previous];
  }
  return Math.min(previous[width] ?? over, over);
}
