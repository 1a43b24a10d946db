/** One entry of the feed: its card and whether a date header stands above it. */
export interface FeedEntry {
  key: string;
  header: boolean;
}

/** A card at the top of the view: its position in the feed and how far its card's top lies below the view's top. */
export interface FeedAnchor {
  index: number;
  below: number;
}

// Before any card was measured: about a title and two lines of text.
const FIRST_ESTIMATE_PX = 120;
const FIRST_HEADER_ESTIMATE_PX = 40;

/**
 * Where each entry of the feed lies, in px from the top of the feed, from the heights measured so far
 * and an estimate for entries not yet seen. Only entries near the view exist as elements, so the rest
 * of the scroll range is made of these figures.
 */
export class FeedLayout {
  private entries: readonly FeedEntry[] = [];
  // Card heights by key: a card keeps its height when a search brings it back.
  private readonly cardHeights = new Map<string, number>();
  // Cards whose text is in: a card still loading is no guide to the height of the ones not seen yet.
  private readonly loadedHeights = new Map<string, number>();
  private loadedSum = 0;
  private headerHeight = FIRST_HEADER_ESTIMATE_PX;
  // tops[i]: top of entry i (of its header when it has one); tops[length] is the whole feed's height.
  private tops = new Float64Array(1);
  private stale = true;

  setEntries(entries: readonly FeedEntry[]): void {
    this.entries = entries;
    this.stale = true;
  }

  get length(): number {
    return this.entries.length;
  }

  /** Records a card's height, and whether its text is in; true when it changes the layout. */
  measureCard(key: string, height: number, loaded: boolean): boolean {
    const before = this.cardHeights.get(key);
    const loadedBefore = this.loadedHeights.get(key);
    if (before === height && (loadedBefore !== undefined) === loaded) return false;
    this.cardHeights.set(key, height);
    this.loadedSum -= loadedBefore ?? 0;
    this.loadedHeights.delete(key);
    if (loaded) {
      this.loadedHeights.set(key, height);
      this.loadedSum += height;
    }
    this.stale = true;
    return true;
  }

  /** Records a date header's height; true when it changes the layout. */
  measureHeader(height: number): boolean {
    if (height === this.headerHeight) return false;
    this.headerHeight = height;
    this.stale = true;
    return true;
  }

  /** The top of the entry (of its header when it has one). */
  entryTop(index: number): number {
    return this.topsNow()[index] ?? 0;
  }

  /** The top of the entry's card, below its header. */
  cardTop(index: number): number {
    const entry = this.entries[index];
    return this.entryTop(index) + (entry?.header ? this.headerHeight : 0);
  }

  get height(): number {
    return this.entryTop(this.entries.length);
  }

  /** The entries [start, end) whose cards overlap the band from `top` to `bottom`: a header alone does not count. */
  range(top: number, bottom: number): { start: number; end: number } {
    const start = Math.max(0, this.firstEndingBelow(top));
    let end = start;
    while (end < this.entries.length && this.cardTop(end) < bottom) end += 1;
    return { start, end };
  }

  /** The first card whose top is at or below the view's top, else the last one; null for an empty feed. */
  anchorAt(viewTop: number): FeedAnchor | null {
    if (this.entries.length === 0) return null;
    let index = Math.max(0, this.firstEndingBelow(viewTop));
    while (index < this.entries.length - 1 && this.cardTop(index) < viewTop) index += 1;
    return { index, below: this.cardTop(index) - viewTop };
  }

  /** The view's top that keeps the anchor's card where it was. */
  viewTopFor(anchor: FeedAnchor): number {
    return this.cardTop(anchor.index) - anchor.below;
  }

  private estimate(): number {
    return this.loadedHeights.size === 0 ? FIRST_ESTIMATE_PX : this.loadedSum / this.loadedHeights.size;
  }

  private topsNow(): Float64Array {
    if (!this.stale) return this.tops;
    const estimate = this.estimate();
    const tops = new Float64Array(this.entries.length + 1);
    this.entries.forEach((entry, i) => {
      tops[i + 1] =
        (tops[i] ?? 0) + (entry.header ? this.headerHeight : 0) + (this.cardHeights.get(entry.key) ?? estimate);
    });
    this.tops = tops;
    this.stale = false;
    return tops;
  }

  // Bisection: the first entry whose bottom lies below `y`.
  private firstEndingBelow(y: number): number {
    const tops = this.topsNow();
    let low = 0;
    let high = this.entries.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if ((tops[middle + 1] ?? 0) <= y) low = middle + 1;
      else high = middle;
    }
    return low;
  }
}
