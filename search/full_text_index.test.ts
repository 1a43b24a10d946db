import { describe, expect, it } from "vitest";
import { FullTextIndex, type IndexedDocument } from "./full_text_index.ts";

// A slow scorer written straight from the index's rules, to hold the engine to them.
const FIELDS = [
  { name: "title", boost: 2 },
  { name: "body", boost: 1 },
] as const;
const K1 = 1.2;
const B = 0.7;
const DELTA = 0.5;

function referenceTerms(text: string): string[] {
  return text.split(/[\n\r\p{Z}\p{P}]+/u).filter((token) => token.length > 0);
}

function levenshtein(a: string, b: string): number {
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitution = (previous[j - 1] ?? 0) + (a[i - 1] === b[j - 1] ? 0 : 1);
      current.push(Math.min(substitution, (previous[j] ?? 0) + 1, (current[j - 1] ?? 0) + 1));
    }
    previous = current;
  }
  return previous[b.length] ?? 0;
}

function referenceRank(documents: readonly IndexedDocument[], query: string): Map<string, number> {
  const fields = FIELDS.map(({ name, boost }) => {
    const perDocument = documents.map((document) => {
      const tokens = referenceTerms(document[name]);
      const frequencies = new Map<string, number>();
      for (const token of tokens) frequencies.set(token.toLowerCase(), (frequencies.get(token.toLowerCase()) ?? 0) + 1);
      return { id: document.id, length: new Set(tokens).size, frequencies };
    });
    const mean = perDocument.reduce((sum, entry) => sum + entry.length, 0) / documents.length;
    return { boost, perDocument, mean };
  });
  const vocabulary = new Set(
    fields.flatMap((field) => field.perDocument.flatMap((entry) => [...entry.frequencies.keys()])),
  );
  const count = documents.length;

  const queryTerms = referenceTerms(query).map((term) => term.toLowerCase());
  if (queryTerms.length === 0) return new Map();
  let scores: Map<string, number> | null = null;
  for (const t of queryTerms) {
    const q = t.length;
    const maxDistance = q > 4 ? Math.min(6, Math.round(0.2 * q)) : 0;
    const weights = new Map<string, number>();
    for (const u of vocabulary) {
      const length = u.length;
      if (u === t) weights.set(u, 1);
      else if (u.startsWith(t)) weights.set(u, (0.375 * length) / (length + 0.3 * (length - q)));
      else if (maxDistance > 0) {
        const distance = levenshtein(t, u);
        if (distance <= maxDistance) weights.set(u, (0.45 * length) / (length + distance));
      }
    }
    const termScores = new Map<string, number>();
    for (const [u, weight] of weights) {
      for (const field of fields) {
        const holders = field.perDocument.filter((entry) => entry.frequencies.has(u));
        const n = holders.length;
        const idf = Math.log(1 + (count - n + 0.5) / (n + 0.5));
        for (const entry of holders) {
          const tf = entry.frequencies.get(u) ?? 0;
          const relevance = idf * (DELTA + (tf * (K1 + 1)) / (tf + K1 * (1 - B + (B * entry.length) / field.mean)));
          termScores.set(entry.id, (termScores.get(entry.id) ?? 0) + weight * field.boost * relevance);
        }
      }
    }
    const previous: Map<string, number> | null = scores;
    scores = new Map();
    for (const [id, score] of termScores) {
      if (previous === null) scores.set(id, score);
      else if (previous.has(id)) scores.set(id, (previous.get(id) ?? 0) + score);
    }
  }
  return scores ?? new Map();
}

// Deterministic pseudo-random numbers (mulberry32).
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORDS = [
  "plan",
  "plans",
  "planet",
  "plant",
  "plain",
  "meeting",
  "meetings",
  "meeding",
  "note",
  "notes",
  "notebook",
  "alpha",
  "alphabet",
  "weekly",
  "week",
  "review",
  "reviews",
  "question",
  "questions",
  "qestion",
  "launch",
  "lunch",
  "E=MC2",
  "a+b",
  "Déjà",
  "vu",
  "ÉCOLE",
  "école",
  "x",
  "internationalization",
  "internationalisation",
];
const SEPARATORS = [" ", " ", " ", "  ", "\n", ", ", ". ", " - ", "\t", "_", "\u00a0", "(", ") "];

function corpusMaker(next: () => number) {
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)] as T;
  const word = () => {
    const chosen = pick(WORDS);
    return next() < 0.2 ? chosen.toUpperCase() : next() < 0.2 ? chosen[0]?.toUpperCase() + chosen.slice(1) : chosen;
  };
  const text = (most: number) => {
    let out = next() < 0.2 ? pick(SEPARATORS) : "";
    const count = Math.floor(next() * (most + 1));
    for (let i = 0; i < count; i++) out += (i > 0 ? pick(SEPARATORS) : "") + word();
    return next() < 0.2 ? out + pick(SEPARATORS) : out;
  };
  const query = () => {
    const terms = Array.from({ length: 1 + Math.floor(next() * 2) }, () => {
      const chosen = word();
      const cut = Math.floor(next() * chosen.length);
      const mutation = next();
      if (mutation < 0.3) return chosen.slice(0, Math.max(1, cut));
      if (mutation < 0.5) return chosen.slice(0, cut) + chosen.slice(cut + 1);
      if (mutation < 0.6) return chosen.slice(0, cut) + "z" + chosen.slice(cut);
      return chosen;
    });
    return terms.join(" ");
  };
  return { pick, text, query };
}

function expectSameRanking(index: FullTextIndex, documents: readonly IndexedDocument[], query: string): void {
  const expected = referenceRank(documents, query);
  const actual = index.rank(query);
  expect(actual.map((hit) => hit.snippet.date + "|" + hit.snippet.title).sort(), query).toEqual(
    [...expected.keys()].sort(),
  );
  for (const [position, hit] of actual.entries()) {
    expect(hit.score, query).toBeCloseTo(expected.get(`${hit.snippet.date}|${hit.snippet.title}`) ?? NaN, 9);
    const next = actual[position + 1];
    if (next) expect(next.score, query).toBeLessThanOrEqual(hit.score);
  }
}

describe("scoring against a reference scorer", () => {
  it("gives the same hits, order and scores on a random corpus, also after replacements and removals", () => {
    const next = random(20240501);
    const { pick, text, query } = corpusMaker(next);
    const index = FullTextIndex.empty();
    const documents = new Map<string, IndexedDocument>();
    const put = (document: IndexedDocument) => {
      index.put(document);
      documents.set(document.id, document);
    };
    const make = (key: number): IndexedDocument => {
      const title = `n${key} ${text(2)}`;
      return { id: `2024-05-01|${title}`, date: "2024-05-01", title, body: text(20), ts: key };
    };
    for (let key = 0; key < 60; key++) put(make(key));
    for (let round = 0; round < 40; round++) {
      for (let i = 0; i < 5; i++) expectSameRanking(index, [...documents.values()], query());
      // Replace one note's text and remove another, so that every count behind the scores must follow the edits.
      put({ ...pick([...documents.values()]), body: text(20) });
      const removed = pick([...documents.keys()]);
      index.remove(removed);
      documents.delete(removed);
      put(make(100 + round));
    }
  });
});

const roundTrip = (index: FullTextIndex): FullTextIndex => FullTextIndex.fromJSON(JSON.parse(JSON.stringify(index)));

function indexOf(documents: readonly IndexedDocument[]): FullTextIndex {
  const index = FullTextIndex.empty();
  for (const document of documents) index.put(document);
  return index;
}

const note = (title: string, body = ""): IndexedDocument => ({
  id: `2024-05-01|${title}`,
  date: "2024-05-01",
  title,
  body,
  ts: 1,
});

describe("ties", () => {
  it("orders equal scores newest date first, then newest ts, then by key, also after a round trip", () => {
    const documents = [
      { date: "2024-05-01", title: "b", ts: 5 },
      { date: "2024-05-02", title: "c", ts: 1 },
      { date: "2024-05-01", title: "a", ts: 5 },
      { date: "2024-05-01", title: "d", ts: 9 },
    ].map(({ date, title, ts }) => ({ id: `${date}|${title}`, date, title, body: "alpha", ts }));
    const index = indexOf(documents);
    for (const answering of [index, roundTrip(index)]) {
      const hits = answering.rank("alpha");
      expect(new Set(hits.map((hit) => hit.score)).size).toBe(1);
      expect(hits.map((hit) => hit.snippet.title)).toEqual(["c", "d", "a", "b"]);
    }
  });
});

describe("hit records", () => {
  it("follow a replacement made after an earlier search, and cannot be changed through a hit", () => {
    const index = indexOf([note("Plan", "alpha")]);
    const [first] = index.rank("alpha");
    index.put({ ...note("Plan", "alpha beta"), ts: 7 });
    expect(index.rank("alpha").map((hit) => hit.snippet)).toEqual([{ date: "2024-05-01", title: "Plan", ts: 7 }]);
    expect(() => Object.assign(first?.snippet ?? {}, { ts: 9 })).toThrow(TypeError);
    expect(index.rank("beta").map((hit) => hit.snippet.ts)).toEqual([7]);
  });
});

describe("export and import", () => {
  it("answers as the reference and exactly as the exported index, through edits, slot reuse and compaction", () => {
    const next = random(20240502);
    const { pick, text, query } = corpusMaker(next);
    let index = FullTextIndex.empty();
    const documents = new Map<string, IndexedDocument>();
    let key = 0;
    const put = (document: IndexedDocument) => {
      index.put(document);
      documents.set(document.id, document);
    };
    const make = (): IndexedDocument => {
      const title = `n${key} ${text(2)}`;
      return {
        id: `2024-05-0${1 + (key % 3)}|${title}`,
        date: `2024-05-0${1 + (key % 3)}`,
        title,
        body: text(40),
        ts: key++,
      };
    };
    for (let i = 0; i < 150; i++) put(make());
    for (let round = 0; round < 8; round++) {
      // Between exports: edits that replace more terms than the index holds and reuse slots, or a burst of additions
      // after an import; both make the arenas move terms and compact.
      const burst = round === 3;
      for (let edit = 0; edit < 250; edit++) {
        const choice = burst ? 1 : next();
        if (choice < 0.45) put({ ...pick([...documents.values()]), body: text(60) });
        else if (choice < 0.8 && documents.size > 20) {
          const removed = pick([...documents.keys()]);
          expect(index.remove(removed)).toBe(true);
          documents.delete(removed);
        } else put(make());
      }
      const imported = roundTrip(index);
      for (let i = 0; i < 6; i++) {
        const asked = query();
        expectSameRanking(imported, [...documents.values()], asked);
        expect(imported.rank(asked), asked).toEqual(index.rank(asked));
      }
      // Edits go on in the imported index, whose per-document term lists and term ids are built on first use.
      index = imported;
    }
  });

  it("round-trips an empty index and one emptied by removals", () => {
    const emptied = indexOf([note("alpha", "beta")]);
    emptied.remove("2024-05-01|alpha");
    for (const index of [FullTextIndex.empty(), emptied]) {
      const imported = roundTrip(index);
      expect(imported.rank("alpha")).toEqual([]);
      imported.put(note("alpha", "gamma"));
      expect(imported.rank("gamma").map((hit) => hit.snippet.title)).toEqual(["alpha"]);
    }
  });

  const exported = (): Record<string, unknown> =>
    JSON.parse(JSON.stringify(indexOf([note("Alpha", "beta beta gamma"), note("Beta", "alphabet")])));
  it.each<{ name: string; damage: (data: Record<string, unknown>) => void }>([
    { name: "a truncated posting text", damage: (data) => (data["postings"] = String(data["postings"]).slice(0, -1)) },
    {
      name: "a character outside the packing",
      damage: (data) => (data["postings"] = `"${String(data["postings"]).slice(1)}`),
    },
    {
      name: "a posting count that disagrees",
      damage: (data) => (data["postingCount"] = Number(data["postingCount"]) + 1),
    },
    { name: "terms out of order", damage: (data) => (data["terms"] = [...String(data["terms"])].reverse().join("")) },
    {
      name: "field lengths below the terms they hold",
      damage: (data) => (data["fieldLengths"] = String(data["fieldLengths"]).replace(/[\]-|]/g, "]")),
    },
    {
      name: "a field length missing",
      damage: (data) => (data["fieldLengths"] = String(data["fieldLengths"]).slice(1)),
    },
    { name: "a repeated document id", damage: (data) => (data["ids"] = ["x", "x"]) },
    { name: "stored fields of different counts", damage: (data) => (data["titles"] = ["Alpha"]) },
    { name: "a timestamp that is not a number", damage: (data) => (data["timestamps"] = ["1", 1]) },
    { name: "a missing text", damage: (data) => delete data["termLengths"] },
  ])("throws on $name", ({ damage }) => {
    const data = exported();
    expect(() => FullTextIndex.fromJSON(data)).not.toThrow();
    damage(data);
    expect(() => FullTextIndex.fromJSON(data)).toThrow();
  });
});

describe("term edges", () => {
  it("finds prefix ranges at both ends of the dictionary, also for terms added after a search", () => {
    const first = [note("one", "a aa aab ab"), note("two", "zz zzz\uffff \uffff\uffff 0")];
    const later = [note("three", "Ä aaa zzzz \uffff"), note("four", "00 b")];
    const queries = [
      "a",
      "aa",
      "aab",
      "aabb",
      "b",
      "z",
      "zzz",
      "zzz\uffff",
      "\uffff",
      "\uffff\uffff",
      "0",
      "ä",
      "/",
      "~",
    ];
    const index = indexOf(first);
    for (const query of queries) expectSameRanking(index, first, query);
    for (const document of later) index.put(document);
    for (const query of queries) expectSameRanking(index, [...first, ...later], query);
    for (const query of queries) expectSameRanking(roundTrip(index), [...first, ...later], query);
  });

  // Query terms of CJK ideographs (no case, no separators), so that each variant sits at a known edit distance.
  const word = (length: number, offset = 0) =>
    Array.from({ length }, (_, i) => String.fromCharCode(0x4e00 + offset + i)).join("");
  const substituted = (term: string, count: number) => "x".repeat(count) + term.slice(count);
  const inserted = (term: string, count: number) => "x".repeat(count) + term;
  const deleted = (term: string, count: number) => term.slice(0, term.length - count);
  it.each([
    { length: 5, distance: 1 },
    { length: 7, distance: 1 },
    { length: 8, distance: 2 },
    { length: 12, distance: 2 },
    { length: 13, distance: 3 },
    { length: 17, distance: 3 },
    { length: 18, distance: 4 },
    { length: 22, distance: 4 },
    { length: 23, distance: 5 },
    { length: 27, distance: 5 },
    { length: 28, distance: 6 },
    { length: 40, distance: 6 },
  ])("matches a $length-unit term within distance $distance and not beyond", ({ length, distance }) => {
    const term = word(length);
    const documents = [substituted, inserted, deleted].flatMap((change) => [
      note(`${change.name} ${distance}`, change(term, distance)),
      note(`${change.name} ${distance + 1}`, change(term, distance + 1)),
    ]);
    const index = indexOf(documents);
    expectSameRanking(index, documents, term);
    expect(
      index
        .rank(term)
        .map((hit) => hit.snippet.title)
        .sort(),
    ).toEqual([`deleted ${distance}`, `inserted ${distance}`, `substituted ${distance}`]);
  });

  it("counts UTF-16 code units in non-BMP terms and combining marks, as JavaScript strings do", () => {
    const documents = [
      note("emoji", "😀 😀😀 😀x 𝒜bc"),
      note("combining", "cafe\u0301 café cafe"),
      note("dotted", "İstanbul ǅemal"),
      note("mixed", "😀café 𝒜bcde"),
    ];
    const queries = [
      "😀",
      "😀😀",
      "\ud83d",
      "😀c",
      "𝒜",
      "𝒜bcdf",
      "caf",
      "cafe",
      "café",
      "cafe\u0301",
      "cafx\u0301",
      "i̇st",
      "istanbul",
      "ǆemal",
      "😀cafe",
    ];
    const index = indexOf(documents);
    for (const query of queries) expectSameRanking(index, documents, query);
    const imported = roundTrip(index);
    for (const query of queries) expect(imported.rank(query), query).toEqual(index.rank(query));
  });
});

describe("the export in slices", () => {
  // Over 400,000 postings, so their packing takes more than one slice.
  function largeIndex(): FullTextIndex {
    const index = FullTextIndex.empty();
    for (let i = 0; i < 4200; i++) {
      const words = Array.from({ length: 100 }, (_, j) => `w${(i * 37 + j * 101) % 30_000}`);
      index.put({ id: `2024-05-01|Note ${i}`, date: "2024-05-01", title: `Note ${i}`, body: words.join(" "), ts: i });
    }
    return index;
  }

  it("gives what toJSON gives, pausing between its slices", async () => {
    const index = largeIndex();
    let pauses = 0;
    const sliced = await index.toJSONInSlices(async () => void (pauses += 1));
    expect(JSON.stringify(sliced)).toBe(JSON.stringify(index.toJSON()));
    expect(pauses).toBeGreaterThan(2);
  });

  it("gives null when the index changed during a pause", async () => {
    const index = largeIndex();
    const sliced = index.toJSONInSlices(async () => {
      index.remove("2024-05-01|Note 7");
    });
    expect(await sliced).toBeNull();
  });
});
