/** The index's terms by id, with their code-unit order kept for prefix ranges and in-order scans. */
export class TermDictionary {
  // Built on the first `add` after construction, which a search never needs.
  private ids: Map<string, number> | null = null;
  private ordered: Int32Array;
  // Terms with an id from here on were added after the last sort and wait to be merged into `ordered`.
  private orderedCount: number;

  /** A dictionary of these distinct terms, given in code-unit order, their ids their positions. */
  constructor(private readonly terms: string[] = []) {
    this.ordered = Int32Array.from(terms.keys());
    this.orderedCount = terms.length;
  }

  /** How many terms have an id. */
  get size(): number {
    return this.terms.length;
  }

  /** The term with this id. */
  term(id: number): string {
    return this.terms[id] ?? "";
  }

  /** The term's id, given a new one when the dictionary lacks it. */
  add(term: string): number {
    this.ids ??= new Map(this.terms.map((known, id) => [known, id]));
    const known = this.ids.get(term);
    if (known !== undefined) return known;
    this.ids.set(term, this.terms.length);
    this.terms.push(term);
    return this.terms.length - 1;
  }

  /** Every id in the code-unit order of its term. */
  inOrder(): Int32Array {
    if (this.orderedCount < this.terms.length) this.mergeNewTerms();
    return this.ordered;
  }

  /** The first position in `inOrder()` whose term is not below the text. */
  lowerBound(text: string): number {
    const ordered = this.inOrder();
    let low = 0;
    let high = ordered.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.term(ordered[middle] ?? 0) < text) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  private mergeNewTerms(): void {
    const byTerm = (a: number, b: number): number => {
      const left = this.term(a);
      const right = this.term(b);
      return left < right ? -1 : left > right ? 1 : 0;
    };
    const fresh = Int32Array.from(
      { length: this.terms.length - this.orderedCount },
      (_, i) => this.orderedCount + i,
    ).sort(byTerm);
    const old = this.ordered.subarray(0, this.orderedCount);
    const merged = new Int32Array(this.terms.length);
    let i = 0;
    let j = 0;
    for (let k = 0; k < merged.length; k++) {
      const a = old[i];
      const b = fresh[j];
      if (b === undefined || (a !== undefined && this.term(a) < this.term(b))) {
        merged[k] = a ?? 0;
        i++;
      } else {
        merged[k] = b;
        j++;
      }
    }
    this.ordered = merged;
    this.orderedCount = merged.length;
  }
}
