import type { Snippet } from "../notes/snippet.ts";
import { PackedIntegerReader, PackedIntegerWriter } from "./packed_integers.ts";
import { PostingLists } from "./posting_lists.ts";
import { TermDictionary } from "./term_dictionary.ts";
import { forEachTermWithin } from "./terms_within_distance.ts";
import { tokenize } from "./tokenize.ts";

/** What the index holds for one snippet; `id` is its snippet key. */
export interface IndexedDocument {
  id: string;
  date: string;
  title: string;
  body: string;
  ts: number;
}

/** A search hit: the stored snippet record and its relevance score. */
export interface RankedHit {
  snippet: Required<Snippet>;
  score: number;
}

/** The serialized index: stored fields as JSON arrays, the rest packed into ASCII texts. */
export interface PackedIndex {
  version: number;
  ids: string[];
  dates: string[];
  titles: string[];
  timestamps: number[];
  fieldLengths: string;
  terms: string;
  termLengths: string;
  postingCount: number;
  postings: string;
}

// 3: every Unicode white space separates terms; an index of 2 holds tab-joined terms, so it is read anew.
// 4: the cache holds the text's UTF-8 bytes; a text record of 3 is left for a fresh reading of the folder.
// 6: the export carries each note's links beside the documents; an index without them is read anew.
const FORMAT_VERSION = 6;
const TITLE_BOOST = 2;
const BODY_BOOST = 1;
const K1 = 1.2;
const B = 0.7;
const DELTA = 0.5;
const PREFIX_WEIGHT = 0.375;
const PREFIX_LENGTH_PENALTY = 0.3;
const FUZZY_WEIGHT = 0.45;
const LONGEST_TERM_WITHOUT_FUZZY = 4;
const FUZZY_FRACTION = 0.2;
const MAX_FUZZY_DISTANCE = 6;
// Postings packed between two pauses of a sliced export: some milliseconds of work.
const POSTINGS_PER_SLICE = 400_000;

const processTerm = (term: string): string => term.toLowerCase();

// The largest edit distance for a query term; 0 means exact and prefix matches only.
function fuzzyDistance(term: string): number {
  if (term.length <= LONGEST_TERM_WITHOUT_FUZZY) return 0;
  return Math.min(MAX_FUZZY_DISTANCE, Math.round(FUZZY_FRACTION * term.length));
}

/** An inverted index over titles and bodies, ranking by BM25+ with prefix and fuzzy matches. */
export class FullTextIndex {
  private readonly slots = new Map<string, number>();
  private ids: (string | null)[] = [];
  private dates: string[] = [];
  private titles: string[] = [];
  private timestamps: number[] = [];
  // Each slot's hit record, made at its first hit and frozen, since every search that finds the slot hands it out.
  private records: (Readonly<Required<Snippet>> | undefined)[] = [];
  private fieldLengths: Int32Array = new Int32Array(64); // slot × 2 + field: distinct tokens as split, before lower-casing
  private readonly freeSlots: number[] = [];
  private documentCount = 0;
  private readonly lengthSums = [0, 0];
  // Bumped by every put and removal, so that a sliced export can tell that the index changed under it.
  private changes = 0;
  // Scratch for `rank`, indexed by slot: the summed score and how many query terms matched so far.
  private scores = new Float64Array(0);
  private matched = new Int32Array(0);
  private candidates = new Int32Array(0);
  private keys = new Float64Array(0);
  private placed = new Int32Array(0);
  private ordered = new Int32Array(0);

  private constructor(
    private readonly dictionary: TermDictionary,
    private readonly postings: PostingLists,
  ) {}

  /** An index without documents. */
  static empty(): FullTextIndex {
    return new FullTextIndex(new TermDictionary(), PostingLists.empty());
  }

  /** Rebuilds the index that `toJSON` described; throws on any other format version or on damaged data. */
  static fromJSON(data: unknown): FullTextIndex {
    const version = isRecord(data) ? data["version"] : undefined;
    if (!isRecord(data) || version !== FORMAT_VERSION) {
      throw new Error(`Unsupported search index format version: ${String(version)}`);
    }
    const packed = checkedPackedIndex(data);
    const count = packed.ids.length;
    const fieldLengths = new Int32Array(count * 2);
    const lengths = new PackedIntegerReader(packed.fieldLengths);
    for (let i = 0; i < fieldLengths.length; i++) fieldLengths[i] = lengths.read();
    lengths.expectEnd();
    const terms = unpackTerms(packed.terms, new PackedIntegerReader(packed.termLengths));
    const postings = PostingLists.unpack(
      new PackedIntegerReader(packed.postings),
      terms.length,
      packed.postingCount,
      fieldLengths,
    );
    const index = new FullTextIndex(new TermDictionary(terms), postings);
    index.fieldLengths = fieldLengths;
    for (let slot = 0; slot < count; slot++) {
      const id = packed.ids[slot] ?? "";
      if (index.slots.has(id)) throw new Error("Damaged search index: repeated document id");
      index.slots.set(id, slot);
      index.lengthSums[0] = (index.lengthSums[0] ?? 0) + (fieldLengths[slot * 2] ?? 0);
      index.lengthSums[1] = (index.lengthSums[1] ?? 0) + (fieldLengths[slot * 2 + 1] ?? 0);
    }
    index.ids = packed.ids;
    index.dates = packed.dates;
    index.titles = packed.titles;
    index.timestamps = packed.timestamps;
    index.documentCount = count;
    return index;
  }

  /** Adds the document, replacing the one with the same id. */
  put(document: IndexedDocument): void {
    this.changes += 1;
    let slot = this.slots.get(document.id);
    if (slot !== undefined) this.release(slot);
    else slot = this.freeSlots.pop() ?? this.ids.length;
    const termFields: number[] = [];
    const occurrences: number[] = [];
    this.fieldLengths = grownTo(this.fieldLengths, slot * 2 + 2);
    for (const [field, text] of [document.title, document.body].entries()) {
      const tokens = tokenize(text);
      const counts = new Map<string, number>();
      for (const token of tokens) {
        const term = processTerm(token);
        counts.set(term, (counts.get(term) ?? 0) + 1);
      }
      for (const [term, count] of counts) {
        termFields.push(this.dictionary.add(term) * 2 + field);
        occurrences.push(count);
      }
      const length = new Set(tokens).size;
      this.fieldLengths[slot * 2 + field] = length;
      this.lengthSums[field] = (this.lengthSums[field] ?? 0) + length;
    }
    this.postings.reserveTerms(this.dictionary.size);
    this.postings.addDocument(slot, termFields, occurrences);
    this.slots.set(document.id, slot);
    this.ids[slot] = document.id;
    this.dates[slot] = document.date;
    this.titles[slot] = document.title;
    this.timestamps[slot] = document.ts;
    this.documentCount += 1;
  }

  /** Removes the document with this id; false when the index does not hold it. */
  remove(id: string): boolean {
    const slot = this.slots.get(id);
    if (slot === undefined) return false;
    this.changes += 1;
    this.release(slot);
    this.slots.delete(id);
    this.ids[slot] = null;
    this.freeSlots.push(slot);
    return true;
  }

  /** The ids of every document held. */
  documentIds(): IterableIterator<string> {
    return this.slots.keys();
  }

  /** The `ts` stored with the document of this id; undefined when the index does not hold it. */
  timestampOf(id: string): number | undefined {
    const slot = this.slots.get(id);
    return slot === undefined ? undefined : this.timestamps[slot];
  }

  /** Every document matching all query terms, best first, with its score. */
  rank(query: string): RankedHit[] {
    const queryTerms = tokenize(query).map(processTerm);
    if (queryTerms.length === 0 || this.documentCount === 0) return [];
    const slotCount = this.ids.length;
    if (this.scores.length < slotCount) {
      this.scores = new Float64Array(slotCount * 2);
      this.matched = new Int32Array(slotCount * 2);
      this.candidates = new Int32Array(slotCount * 2);
      this.keys = new Float64Array(slotCount * 2);
      this.placed = new Int32Array(slotCount * 2);
      this.ordered = new Int32Array(slotCount * 2);
    }
    const { scores, matched, candidates, fieldLengths } = this;
    const { data, start, size, frequency } = this.postings;
    const total = this.documentCount;
    // BM25+ length normalisation k1 × (1 − b + b × len / avg), split into a constant and a per-field slope.
    const flat = K1 * (1 - B);
    const titleSlope = (K1 * B * total) / (this.lengthSums[0] ?? 1);
    const bodySlope = (K1 * B * total) / (this.lengthSums[1] ?? 1);
    let candidateCount = 0;
    for (const [position, queryTerm] of queryTerms.entries()) {
      const { terms, weights } = this.matchingTerms(queryTerm);
      for (const [i, term] of terms.entries()) {
        const weight = weights[i] ?? 0;
        // weight × boost × idf: the factor of every posting of the term in that field.
        const titleFactor = weight * TITLE_BOOST * inverseFrequency(total, frequency[term * 2] ?? 0);
        const bodyFactor = weight * BODY_BOOST * inverseFrequency(total, frequency[term * 2 + 1] ?? 0);
        const from = start[term] ?? 0;
        const to = from + (size[term] ?? 0) * 2;
        for (let p = from; p < to; p += 2) {
          const entry = data[p] ?? 0;
          const slot = entry >> 1;
          const seen = matched[slot] ?? 0;
          // AND: only documents that every earlier query term matched stay candidates.
          if (seen < position) continue;
          if (seen === position) {
            matched[slot] = position + 1;
            if (position === 0) candidates[candidateCount++] = slot;
          }
          const occurrences = data[p + 1] ?? 0;
          const length = fieldLengths[entry] ?? 0;
          const gain =
            (entry & 1) === 0
              ? titleFactor * (DELTA + (occurrences * (K1 + 1)) / (occurrences + flat + titleSlope * length))
              : bodyFactor * (DELTA + (occurrences * (K1 + 1)) / (occurrences + flat + bodySlope * length));
          scores[slot] = (scores[slot] ?? 0) + gain;
        }
      }
    }
    // The hits move to the front of the candidates; the others' scratch is cleared on the way.
    let hitCount = 0;
    for (let i = 0; i < candidateCount; i++) {
      const slot = candidates[i] ?? 0;
      if (matched[slot] === queryTerms.length) candidates[hitCount++] = slot;
      else scores[slot] = 0;
      matched[slot] = 0;
    }
    const hits = candidates.subarray(0, hitCount);
    const { ids, dates, titles, timestamps } = this;
    // Equal scores keep the snippet list's own order: newest date first, then newest ts, then snippet key.
    const ordered = orderByScore(
      hits,
      scores,
      { keys: this.keys, placed: this.placed, ordered: this.ordered },
      (a, b) => {
        const dateA = dates[a] ?? "";
        const dateB = dates[b] ?? "";
        if (dateA !== dateB) return dateA < dateB ? 1 : -1;
        const byTime = (timestamps[b] ?? 0) - (timestamps[a] ?? 0);
        if (byTime !== 0) return byTime;
        return (ids[a] ?? "") < (ids[b] ?? "") ? -1 : 1;
      },
    );
    const ranked: RankedHit[] = new Array<RankedHit>(hitCount);
    for (let i = 0; i < hitCount; i++) {
      const slot = ordered[i] ?? 0;
      let record = this.records[slot];
      if (record === undefined) {
        record = Object.freeze({ date: dates[slot] ?? "", title: titles[slot] ?? "", ts: timestamps[slot] ?? 0 });
        this.records[slot] = record;
      }
      ranked[i] = { snippet: record, score: scores[slot] ?? 0 };
    }
    for (const slot of hits) scores[slot] = 0;
    return ranked;
  }

  /** The serializable form, with its format version. */
  toJSON(): PackedIndex {
    const steps = this.packInSteps();
    for (;;) {
      const step = steps.next();
      if (step.done === true) return step.value;
    }
  }

  /**
   * `toJSON` in slices with `pause` awaited between them, so that packing a large index never holds the page for
   * long; null when the index changed meanwhile.
   */
  async toJSONInSlices(pause: () => Promise<void>): Promise<PackedIndex | null> {
    const changes = this.changes;
    const steps = this.packInSteps();
    for (;;) {
      const step = steps.next();
      if (step.done === true) return step.value;
      await pause();
      if (this.changes !== changes) return null;
    }
  }

  // The packing of `toJSON`, stopping after each slice of the postings.
  private *packInSteps(): Generator<void, PackedIndex> {
    const slotIndex = new Int32Array(this.ids.length);
    const live: number[] = [];
    for (const [slot, id] of this.ids.entries()) {
      if (id === null) continue;
      slotIndex[slot] = live.length;
      live.push(slot);
    }
    const fieldLengths = new PackedIntegerWriter(live.length * 2);
    for (const slot of live) {
      fieldLengths.write(this.fieldLengths[slot * 2] ?? 0);
      fieldLengths.write(this.fieldLengths[slot * 2 + 1] ?? 0);
    }
    const { size } = this.postings;
    const terms = [...this.dictionary.inOrder()].filter((term) => (size[term] ?? 0) > 0);
    const termTexts = terms.map((term) => this.dictionary.term(term));
    const termLengths = new PackedIntegerWriter(terms.length);
    let postingCount = 0;
    for (const [i, term] of terms.entries()) {
      termLengths.write(termTexts[i]?.length ?? 0);
      postingCount += size[term] ?? 0;
    }
    const postings = new PackedIntegerWriter(postingCount * 2);
    for (let from = 0; from < terms.length;) {
      let to = from;
      for (let packed = 0; to < terms.length && packed < POSTINGS_PER_SLICE; to++) packed += size[terms[to] ?? 0] ?? 0;
      yield;
      this.postings.pack(terms.slice(from, to), slotIndex, postings);
      from = to;
    }
    yield;
    return {
      version: FORMAT_VERSION,
      ids: live.map((slot) => this.ids[slot] ?? ""),
      dates: live.map((slot) => this.dates[slot] ?? ""),
      titles: live.map((slot) => this.titles[slot] ?? ""),
      timestamps: live.map((slot) => this.timestamps[slot] ?? 0),
      fieldLengths: fieldLengths.text(),
      terms: termTexts.join(""),
      termLengths: termLengths.text(),
      postingCount,
      postings: postings.text(),
    };
  }

  // Drops the slot's postings and lengths; the caller frees or refills the slot.
  private release(slot: number): void {
    this.postings.removeDocument(slot);
    this.records[slot] = undefined;
    for (let field = 0; field < 2; field++)
      this.lengthSums[field] = (this.lengthSums[field] ?? 0) - (this.fieldLengths[slot * 2 + field] ?? 0);
    this.documentCount -= 1;
  }

  // The indexed terms a query term reaches, with their weights: itself, those it begins, and those within its edit distance.
  private matchingTerms(queryTerm: string): { terms: number[]; weights: number[] } {
    const terms: number[] = [];
    const weights: number[] = [];
    const ordered = this.dictionary.inOrder();
    const q = queryTerm.length;
    for (let position = this.dictionary.lowerBound(queryTerm); position < ordered.length; position++) {
      const term = ordered[position] ?? 0;
      const text = this.dictionary.term(term);
      if (!text.startsWith(queryTerm)) break;
      const length = text.length;
      terms.push(term);
      weights.push(length === q ? 1 : (PREFIX_WEIGHT * length) / (length + PREFIX_LENGTH_PENALTY * (length - q)));
    }
    const limit = fuzzyDistance(queryTerm);
    if (limit === 0) return { terms, weights };
    const { size } = this.postings;
    forEachTermWithin(this.dictionary, queryTerm, limit, (position, distance) => {
      const term = ordered[position] ?? 0;
      const text = this.dictionary.term(term);
      if ((size[term] ?? 0) === 0 || text.startsWith(queryTerm)) return;
      terms.push(term);
      weights.push((FUZZY_WEIGHT * text.length) / (text.length + distance));
    });
    return { terms, weights };
  }
}

// Sorts the slots by descending score: a native sort of the scores, then each slot placed at its score's position.
// The scratch arrays must be at least as long as `slots`; the result is a view of `scratch.ordered`.
function orderByScore(
  slots: Int32Array,
  scores: Float64Array,
  scratch: { keys: Float64Array; placed: Int32Array; ordered: Int32Array },
  tieBreak: (a: number, b: number) => number,
): Int32Array {
  const count = slots.length;
  const keys = scratch.keys.subarray(0, count);
  for (let i = 0; i < count; i++) keys[i] = -(scores[slots[i] ?? 0] ?? 0);
  keys.sort();
  const ordered = scratch.ordered.subarray(0, count);
  const placed = scratch.placed.subarray(0, count);
  placed.fill(0);
  for (const slot of slots) {
    const key = -(scores[slot] ?? 0);
    let low = 0;
    let high = count;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if ((keys[middle] ?? 0) < key) low = middle + 1;
      else high = middle;
    }
    const at = placed[low] ?? 0;
    ordered[low + at] = slot;
    placed[low] = at + 1;
  }
  for (let from = 0; from < count; from += Math.max(1, placed[from] ?? 0)) {
    const ties = placed[from] ?? 0;
    if (ties > 1) ordered.subarray(from, from + ties).sort(tieBreak);
  }
  return ordered;
}

function inverseFrequency(total: number, holders: number): number {
  return Math.log(1 + (total - holders + 0.5) / (holders + 0.5));
}

function grownTo(array: Int32Array, least: number): Int32Array {
  if (array.length >= least) return array;
  const bigger = new Int32Array(Math.max(least, array.length * 2));
  bigger.set(array);
  return bigger;
}

// The terms of a packed index, cut from their joined text by their lengths; they must stand in strict code-unit order.
function unpackTerms(joined: string, lengths: PackedIntegerReader): string[] {
  const terms: string[] = [];
  let previous = "";
  for (let at = 0; at < joined.length;) {
    const length = lengths.read();
    const term = joined.slice(at, at + length);
    if (length === 0 || at + length > joined.length || (terms.length > 0 && previous >= term))
      throw new Error("Damaged search index: terms");
    terms.push(term);
    previous = term;
    at += length;
  }
  lengths.expectEnd();
  return terms;
}

function checkedPackedIndex(data: Record<string, unknown>): PackedIndex {
  const texts = (key: string): string[] => {
    const value = data[key];
    if (!Array.isArray(value) || !value.every((item) => typeof item === "string"))
      throw new Error(`Damaged search index: ${key}`);
    return value as string[];
  };
  const text = (key: string): string => {
    const value = data[key];
    if (typeof value !== "string") throw new Error(`Damaged search index: ${key}`);
    return value;
  };
  const ids = texts("ids");
  const dates = texts("dates");
  const titles = texts("titles");
  const timestamps = data["timestamps"];
  const postings = text("postings");
  const postingCount = data["postingCount"];
  if (
    !Array.isArray(timestamps) ||
    !timestamps.every((ts) => typeof ts === "number") ||
    dates.length !== ids.length ||
    titles.length !== ids.length ||
    timestamps.length !== ids.length ||
    typeof postingCount !== "number" ||
    !Number.isInteger(postingCount) ||
    postingCount < 0 ||
    postingCount > postings.length
  ) {
    throw new Error("Damaged search index: documents");
  }
  return {
    version: FORMAT_VERSION,
    ids,
    dates,
    titles,
    timestamps: timestamps as number[],
    fieldLengths: text("fieldLengths"),
    terms: text("terms"),
    termLengths: text("termLengths"),
    postingCount,
    postings,
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}
