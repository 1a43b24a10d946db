import type { TermDictionary } from "./term_dictionary.ts";

let rows = new Int32Array(0);

/**
 * Calls `visit` with the position in `dictionary.inOrder()` and the Levenshtein distance (over UTF-16 code units)
 * of every term within `limit` edits of `query`, in dictionary order. The terms are walked as a trie: the distance
 * rows of a prefix are computed once for all the terms that share it, and a prefix whose row is above the limit
 * everywhere skips every term that starts with it, so a search reads a small part of the dictionary.
 */
export function forEachTermWithin(
  dictionary: TermDictionary,
  query: string,
  limit: number,
  visit: (position: number, distance: number) => void,
): void {
  const ordered = dictionary.inOrder();
  const width = query.length + 1;
  if (rows.length < width) rows = new Int32Array(width * 64);
  for (let j = 0; j < width; j++) rows[j] = j;
  // The term whose rows 0..`valid` are in `rows`.
  let known = "";
  let valid = 0;
  let position = 0;
  while (position < ordered.length) {
    const text = dictionary.term(ordered[position] ?? 0);
    let depth = sharedPrefixLength(known, text, valid);
    if (rows.length < (text.length + 1) * width) grow((text.length + 1) * width);
    let hopeless = false;
    while (depth < text.length && !hopeless) {
      hopeless = nextRow(depth, text.charCodeAt(depth), query, width) > limit;
      depth += 1;
    }
    known = text;
    valid = depth;
    if (hopeless) {
      position = firstPositionAfterPrefix(dictionary, text.slice(0, depth));
      continue;
    }
    const distance = rows[text.length * width + width - 1] ?? limit + 1;
    if (distance <= limit) visit(position, distance);
    position += 1;
  }
}

// Fills row `depth + 1` from row `depth` for one more character of the term; returns the row's smallest value.
function nextRow(depth: number, code: number, query: string, width: number): number {
  const above = depth * width;
  const here = above + width;
  let smallest = (rows[here] = depth + 1);
  for (let j = 1; j < width; j++) {
    let value = (rows[above + j - 1] ?? 0) + (query.charCodeAt(j - 1) === code ? 0 : 1);
    const deletion = (rows[above + j] ?? 0) + 1;
    if (deletion < value) value = deletion;
    const insertion = (rows[here + j - 1] ?? 0) + 1;
    if (insertion < value) value = insertion;
    rows[here + j] = value;
    if (value < smallest) smallest = value;
  }
  return smallest;
}

function sharedPrefixLength(a: string, b: string, atMost: number): number {
  const most = Math.min(atMost, a.length, b.length);
  let length = 0;
  while (length < most && a.charCodeAt(length) === b.charCodeAt(length)) length += 1;
  return length;
}

function grow(size: number): void {
  const larger = new Int32Array(size * 2);
  larger.set(rows);
  rows = larger;
}

// The first position whose term does not start with `prefix`: the lower bound of the next string in code-unit order
// that has no such start (the prefix with its last unit raised, carrying past U+FFFF).
function firstPositionAfterPrefix(dictionary: TermDictionary, prefix: string): number {
  let end = prefix.length;
  while (end > 0 && prefix.charCodeAt(end - 1) === 0xffff) end -= 1;
  if (end === 0) return dictionary.inOrder().length;
  return dictionary.lowerBound(prefix.slice(0, end - 1) + String.fromCharCode(prefix.charCodeAt(end - 1) + 1));
}
