import { tick } from "svelte";
import { FeedLayout, type FeedAnchor, type FeedEntry } from "./feed_layout.ts";
import { spacersFor, toFeed, toScroll, type Spacers } from "./feed_spacers.ts";

/** The entries drawn as elements, [start, end), and the spacers that stand for the rest. */
export interface DrawnRange extends Spacers {
  start: number;
  end: number;
}

export const NOTHING_DRAWN: DrawnRange = { start: 0, end: 0, ...spacersFor(0, 0, 0) };

// Measuring can bring new cards into the band; a long jump takes several rounds to settle.
const MAX_PASSES = 20;
const MAX_CORRECTIONS = 3;

/**
 * Keeps the drawn part of a long feed around its view. Each settling measures what is drawn, keeps the card at
 * the top of the view where it was, and draws the entries within `nearViewPx` of the view, until nothing moves.
 * The scroll area holds, in order: a top spacer, one `.feed-entry` per drawn entry (an optional header, then
 * its `.snippet-card`), a bottom spacer.
 */
export class FeedWindow {
  private readonly layout = new FeedLayout();
  private indexByKey = new Map<string, number>();
  private drawn: DrawnRange = NOTHING_DRAWN;
  // While set, the settling keeps this card at its place instead of the one at the top of the view.
  private pinned: FeedAnchor | null = null;
  // The anchor the last settling put in place and the scroll position that did it. Scroll positions are whole
  // pixels: reading the anchor back from them after every change would let the rounding add up.
  private placed: { anchor: FeedAnchor; scrollTop: number } | null = null;
  private settling: Promise<void> | null = null;
  private again = false;

  constructor(
    private readonly area: () => HTMLElement,
    private readonly nearViewPx: number,
    private readonly draw: (range: DrawnRange) => void,
    private readonly settled: () => void,
  ) {}

  setEntries(entries: readonly FeedEntry[]): Promise<void> {
    this.layout.setEntries(entries);
    this.indexByKey = new Map(entries.map((entry, i) => [entry.key, i]));
    this.placed = null;
    return this.settle();
  }

  /** One settling at a time; a request during one runs it once more. */
  settle(): Promise<void> {
    if (this.settling) {
      this.again = true;
      return this.settling;
    }
    this.settling = (async () => {
      do {
        this.again = false;
        await this.settlePasses();
      } while (this.again);
      this.settling = null;
    })();
    return this.settling;
  }

  /**
   * Brings the card to rest `below` px under the view's top, drawing it first if need be; false when the feed
   * has no such card. Pinned, every settling measures first and then puts the card in place from the layout;
   * heights that change on the way take another round.
   */
  async bringToTop(key: string, below: number): Promise<boolean> {
    const index = this.indexByKey.get(key);
    if (index === undefined) return false;
    this.pinned = { index, below };
    try {
      for (let round = 0; round < MAX_CORRECTIONS; round++) {
        await this.settle();
        const card = this.cardOf(key);
        if (!card || Math.abs(card.getBoundingClientRect().top - this.area().getBoundingClientRect().top - below) < 1)
          break;
      }
    } finally {
      this.pinned = null;
    }
    return this.cardOf(key) !== undefined;
  }

  private async settlePasses(): Promise<void> {
    const area = this.area();
    for (let pass = 0; pass < MAX_PASSES; pass++) {
      await tick();
      const base = this.feedStart();
      const anchor =
        this.pinned ??
        this.heldAnchor() ??
        this.layout.anchorAt(toFeed(area.scrollTop - base, area.clientHeight, this.drawn));
      const changed = this.measure();
      // A card that shrank at the end of the feed must not leave the view beyond the feed's end.
      const lowest = Math.max(0, this.layout.height - area.clientHeight + base);
      const viewTop = Math.min(
        lowest,
        anchor ? this.layout.viewTopFor(anchor) : toFeed(area.scrollTop - base, area.clientHeight, this.drawn),
      );
      // The cards drawn are the ones the loading band takes in, so none waits unread.
      const next = this.layout.range(viewTop - this.nearViewPx, viewTop + area.clientHeight + this.nearViewPx);
      const moved = next.start !== this.drawn.start || next.end !== this.drawn.end;
      this.drawn = {
        ...next,
        ...spacersFor(this.layout.height, this.layout.entryTop(next.start), this.layout.entryTop(next.end)),
      };
      this.draw(this.drawn);
      await tick();
      // Shrunk spacers move the drawn block against the scroll position whenever it takes in other entries.
      if (changed || this.pinned || (moved && this.drawn.scale !== 1))
        area.scrollTop = toScroll(viewTop, this.drawn) + base;
      if (anchor) this.placed = { anchor, scrollTop: area.scrollTop };
      if (!changed && !moved) break;
    }
    this.settled();
  }

  private heldAnchor(): FeedAnchor | null {
    return this.placed && this.placed.scrollTop === this.area().scrollTop ? this.placed.anchor : null;
  }

  // Where the feed's first entry starts inside the scroll area: below the area's padding and the top spacer's.
  private feedStart(): number {
    const area = this.area();
    const spacer = area.firstElementChild;
    const spacerPadding = spacer ? parseFloat(getComputedStyle(spacer).paddingTop) : 0;
    return (parseFloat(getComputedStyle(area).paddingTop) || 0) + (spacerPadding || 0);
  }

  // Reads the heights of the cards and headers drawn; true when the layout changed.
  private measure(): boolean {
    let changed = false;
    for (const entry of this.area().getElementsByClassName("feed-entry")) {
      const card = entry.querySelector<HTMLElement>(".snippet-card");
      if (!card) continue;
      const box = entry.getBoundingClientRect();
      const cardBox = card.getBoundingClientRect();
      const loaded = card.getElementsByClassName("loading").length === 0;
      changed = this.layout.measureCard(card.dataset.snippetKey ?? "", box.bottom - cardBox.top, loaded) || changed;
      if (cardBox.top > box.top) changed = this.layout.measureHeader(cardBox.top - box.top) || changed;
    }
    return changed;
  }

  private cardOf(key: string): HTMLElement | undefined {
    return this.area().querySelector<HTMLElement>(`[data-snippet-key="${CSS.escape(key)}"]`) ?? undefined;
  }
}
