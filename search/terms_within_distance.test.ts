import { describe, expect, it } from "vitest";
import { TermDictionary } from "./term_dictionary.ts";
import { forEachTermWithin } from "./terms_within_distance.ts";

// The textbook distance, for judging the trie walk.
function levenshtein(a: string, b: string): number {
  let row = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const next = [i];
    for (let j = 1; j <= b.length; j++) {
      next[j] = Math.min(
        (row[j - 1] ?? 0) + (a[i - 1] === b[j - 1] ? 0 : 1),
        (row[j] ?? 0) + 1,
        (next[j - 1] ?? 0) + 1,
      );
    }
    row = next;
  }
  return row[b.length] ?? 0;
}

function dictionaryOf(terms: string[]): TermDictionary {
  return new TermDictionary([...new Set(terms)].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)));
}

function found(dictionary: TermDictionary, query: string, limit: number): [string, number][] {
  const hits: [string, number][] = [];
  const ordered = dictionary.inOrder();
  forEachTermWithin(dictionary, query, limit, (position, distance) =>
    hits.push([dictionary.term(ordered[position] ?? 0), distance]),
  );
  return hits;
}

function expected(dictionary: TermDictionary, query: string, limit: number): [string, number][] {
  const ordered = [...dictionary.inOrder()].map((id) => dictionary.term(id));
  return ordered.map((term): [string, number] => [term, levenshtein(query, term)]).filter(([, d]) => d <= limit);
}

describe("forEachTermWithin", () => {
  it("finds exactly the terms within the limit, with their distances, in dictionary order", () => {
    let seed = 7;
    const random = (): number => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const word = (): string =>
      Array.from(
        { length: 1 + Math.floor(random() * 9) },
        () => "abcem\u00e9\uffff\ud83d\ude00"[Math.floor(random() * 9)],
      ).join("");
    const dictionary = dictionaryOf(Array.from({ length: 3000 }, word));
    for (let i = 0; i < 60; i++) {
      const query = word();
      for (const limit of [1, 2, 3])
        expect(found(dictionary, query, limit), `${query} ${limit}`).toEqual(expected(dictionary, query, limit));
    }
  });

  it.each([
    ["meeting", 1, ["meeting", "meetings", "meting"]],
    ["meetng", 1, ["meeting"]],
    ["\uffff\uffffx", 1, ["\uffff\uffff", "\uffff\uffffx", "\uffff\uffffxy"]],
    ["zzzzz", 1, []],
  ])("reaches %j within %d: %j", (query, limit, terms) => {
    const dictionary = dictionaryOf([
      "meeting",
      "meetings",
      "meting",
      "melting pot",
      "greeting",
      "\uffff\uffff",
      "\uffff\uffffx",
      "\uffff\uffffxy",
      "\uffff\uffffxyz",
    ]);
    expect(found(dictionary, query, limit).map(([term]) => term)).toEqual(terms);
  });
});
