import MiniSearch, { type AsPlainObject, type Options, type SearchResult } from "minisearch";
import type { Snippet } from "../notes/snippet.ts";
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

const FORMAT_VERSION = 1;
const LONGEST_TERM_WITHOUT_FUZZY = 4;
const FUZZY_FRACTION = 0.2;
const MAX_FUZZY_DISTANCE = 6;

const processTerm = (term: string): string => term.toLowerCase();

// The largest edit distance for a query term; 0 means exact and prefix matches only.
function fuzzyDistance(term: string): number {
  if (term.length <= LONGEST_TERM_WITHOUT_FUZZY) return 0;
  return Math.min(MAX_FUZZY_DISTANCE, Math.round(FUZZY_FRACTION * term.length));
}

const OPTIONS: Options<IndexedDocument> = {
  fields: ["title", "body"],
  storeFields: ["date", "title", "ts"],
  tokenize,
  processTerm,
  searchOptions: {
    boost: { title: 2, body: 1 },
    prefix: true,
    // MiniSearch's own fraction would also fuzz terms of 3 and 4 code units ("pln" finding "plan").
    fuzzy: (term) => fuzzyDistance(term) || false,
    weights: { prefix: 0.375, fuzzy: 0.45 },
    combineWith: "AND",
    bm25: { k: 1.2, b: 0.7, d: 0.5 },
  },
  autoVacuum: { minDirtCount: 20, minDirtFactor: 0.1, batchSize: 1000, batchWait: 10 },
};

type StoredResult = SearchResult & Required<Snippet>;

/** The full-text engine: MiniSearch configured and corrected to score by the index's rules. */
export class FullTextIndex {
  private constructor(private readonly engine: MiniSearch<IndexedDocument>) {}

  /** An index without documents. */
  static empty(): FullTextIndex {
    return new FullTextIndex(new MiniSearch(OPTIONS));
  }

  /** Rebuilds the index that `toJSON` described; throws on any other format version. */
  static fromJSON(data: unknown): FullTextIndex {
    const version = isRecord(data) ? data["version"] : undefined;
    if (!isRecord(data) || version !== FORMAT_VERSION) {
      throw new Error(`Unsupported search index format version: ${String(version)}`);
    }
    return new FullTextIndex(MiniSearch.loadJS(data["engine"] as AsPlainObject, OPTIONS));
  }

  /** Adds the document, replacing the one with the same id. */
  put(document: IndexedDocument): void {
    if (this.engine.has(document.id)) this.engine.discard(document.id);
    this.engine.add(document);
  }

  /** Removes the document with this id; false when the index does not hold it. */
  remove(id: string): boolean {
    if (!this.engine.has(id)) return false;
    this.engine.discard(id);
    return true;
  }

  /** Every document matching all query terms, best first, with its score. */
  rank(query: string): RankedHit[] {
    if (this.engine.dirtCount > 0) this.dropRemovedPostings(query);
    return this.engine.search(query).map((result) => {
      const { date, title, ts, score, queryTerms } = result as StoredResult;
      // MiniSearch multiplies each score by the number of distinct query terms matched: all of them, under AND.
      return { snippet: { date, title, ts }, score: score / queryTerms.length };
    });
  }

  /** The serializable form, with its format version. */
  toJSON(): { version: number; engine: AsPlainObject } {
    return { version: FORMAT_VERSION, engine: this.engine.toJSON() };
  }

  // A search that meets a removed document's posting only takes one occurrence off it, and until
  // the posting is gone it counts in n for the documents met before it. Dropping those postings
  // whole from every term the query can reach keeps the scores exact between lazy purges.
  private dropRemovedPostings(query: string): void {
    const terms = this.engine["_index"];
    const live = this.engine["_documentIds"];
    const reachable = new Set<string>();
    for (const term of tokenize(query).map(processTerm)) {
      for (const [candidate] of terms.atPrefix(term)) reachable.add(candidate);
      const distance = fuzzyDistance(term);
      if (distance > 0) for (const candidate of terms.fuzzyGet(term, distance).keys()) reachable.add(candidate);
    }
    for (const term of reachable) {
      const fields = terms.get(term);
      if (fields === undefined) continue;
      for (const [fieldId, postings] of fields) {
        for (const documentId of postings.keys()) if (!live.has(documentId)) postings.delete(documentId);
        if (postings.size === 0) fields.delete(fieldId);
      }
      if (fields.size === 0) terms.delete(term);
    }
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}
