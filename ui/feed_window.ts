import { tick } from "svelte";
import { FeedLayout, type FeedAnchor, type FeedEntry } from "./feed_layout.ts";
import {
  placeRun,
  runOf,
  scrollLength,
  spacersFor,
  toFeed,
  toScroll,
  type DrawnRun,
  type Spacers,
} from "./feed_spacers.ts";
import { whenScrollRests } from "./scroll_rest.ts";

/** The runs of entries drawn as elements, and the spacers that stand for the rest. */
export type DrawnRange = Spacers;

export const NOTHING_DRAWN: DrawnRange = spacersFor(0, []);

// Measuring can bring new cards into the band; a long jump takes several rounds to settle.
const MAX_PASSES = 20;
const MAX_CORRECTIONS = 3;

/**
 * Keeps the drawn part of a long feed around its view. Each settling measures what is drawn, keeps the card at
 * the top of the view where it was, and draws the entries within `nearViewPx` of the view, until nothing moves.
 * The card holding the focus stays drawn wherever the view goes, with its neighbours, so keys and Tab go on
 * working. The scroll area holds, in order: a top spacer, then one `.feed-entry` per drawn entry (an optional
 * header, then its `.snippet-card`), each run of them after a spacer of its own, and a bottom spacer.
 */
export class FeedWindow {
  private readonly layout = new FeedLayout();
  private indexByKey = new Map<string, number>();
  private drawn: DrawnRange = NOTHING_DRAWN;
  // While set, the settling keeps this card at its place instead of the one at the top of the view.
  private pinned: FeedAnchor | null = null;
  // A card to draw wherever the view is, until the focus is in it.
  private reaching: string | null = null;
  // The anchor the last settling put in place and the scroll position that did it. Scroll positions are whole
  // pixels: reading the anchor back from them after every change would let the rounding add up.
  private placed: { anchor: FeedAnchor; scrollTop: number } | null = null;
  // Set while a scroll that the browser runs (keys, wheel, scroll bar) is under way, ending it when it rests.
  private stopWatching: (() => void) | null = null;
  // Whether the last key, wheel or pointer press asked for the end of the feed.
  private endAsked = false;
  // Set when the End key's scroll has rested: the range's end it went to need not be the feed's end, as cards
  // drawn on the way grow. The view stays at the feed's end until the next scroll the feed did not make.
  private endHeld = false;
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
    this.endHeld = false;
    return this.settle();
  }

  /** Takes in a scroll of the area; one the feed did not make itself is the browser's, which it must not cut short. */
  scrolled(): void {
    const area = this.area();
    if (this.placed?.scrollTop !== area.scrollTop && !this.stopWatching) {
      this.endHeld = false;
      this.stopWatching = whenScrollRests(area, () => {
        this.stopWatching = null;
        this.endHeld = this.endAsked;
        this.endAsked = false;
        void this.settle();
      });
    }
    void this.settle();
  }

  /** Takes in a key, wheel or pointer press that may scroll the area; the End key asks for the end of the feed. */
  scrollAsked(toEnd: boolean): void {
    this.endAsked = toEnd;
    this.endHeld = false;
  }

  /** Stops watching the area. */
  stop(): void {
    this.stopWatching?.();
    this.stopWatching = null;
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
   * heights that change on the way take another round. A later call takes over.
   */
  async bringToTop(key: string, below: number): Promise<boolean> {
    const index = this.indexByKey.get(key);
    if (index === undefined) return false;
    const pin = { index, below };
    this.pinned = pin;
    this.endHeld = false;
    try {
      for (let round = 0; round < MAX_CORRECTIONS; round++) {
        await this.settle();
        const card = this.cardOf(key);
        if (this.pinned !== pin || !card) break;
        if (Math.abs(card.getBoundingClientRect().top - this.area().getBoundingClientRect().top - below) < 1) break;
      }
    } finally {
      if (this.pinned === pin) this.pinned = null;
    }
    return this.cardOf(key) !== undefined;
  }

  /** Draws the card wherever the view is and gives it, for the caller to put the focus in, which keeps it drawn. */
  async reach(key: string): Promise<HTMLElement | undefined> {
    this.reaching = key;
    try {
      await this.settle();
      return this.cardOf(key);
    } finally {
      this.reaching = null;
    }
  }

  private async settlePasses(): Promise<void> {
    const area = this.area();
    for (let pass = 0; pass < MAX_PASSES; pass++) {
      await tick();
      const base = this.feedStart();
      const y = area.scrollTop - base;
      const view = area.clientHeight;
      const anchor = this.pinned ?? this.heldAnchor() ?? this.layout.anchorAt(toFeed(y, view, this.drawn));
      const changed = this.measure();
      // A card that shrank at the end of the feed must not leave the view beyond the feed's end.
      const lowest = Math.max(0, this.layout.height - view + this.feedEndPadding());
      const viewTop =
        this.endHeld && this.pinned === null
          ? lowest
          : Math.min(lowest, anchor ? this.layout.viewTopFor(anchor) : toFeed(y, view, this.drawn));
      const runs = this.runsAround(viewTop, view);
      const even = spacersFor(this.layout.height, runs);
      const k = runOf(viewTop, even);
      // A scroll position written while the browser scrolls would stop its scroll short: the view's cards are
      // put where the view is instead. On the way to the end the range does not grow, so the scroll ends there.
      const browserScrolls = this.stopWatching !== null && this.pinned === null;
      const longest = this.endAsked ? scrollLength(this.drawn) : Infinity;
      const next = browserScrolls ? placeRun(even, k, y - (viewTop - (runs[k]?.top ?? 0)), longest) : even;
      const moved = !sameSpacers(next, this.drawn);
      this.drawn = next;
      this.draw(next);
      await tick();
      const target = toScroll(viewTop, next, k) + base;
      if (!browserScrolls && Math.abs(target - area.scrollTop) >= 0.5) area.scrollTop = target;
      if (anchor) this.placed = { anchor, scrollTop: area.scrollTop };
      if (!changed && !moved) break;
    }
    this.settled();
  }

  private heldAnchor(): FeedAnchor | null {
    return this.placed && this.placed.scrollTop === this.area().scrollTop ? this.placed.anchor : null;
  }

  // The band near the view, and each kept card with the cards beside it, as runs in feed order.
  private runsAround(viewTop: number, view: number): DrawnRun[] {
    const band = this.layout.range(viewTop - this.nearViewPx, viewTop + view + this.nearViewPx);
    const kept = this.keptIndices().map((i) => ({
      start: Math.max(0, i - 1),
      end: Math.min(this.layout.length, i + 2),
    }));
    const ranges = [band, ...kept].filter((range) => range.end > range.start).sort((a, b) => a.start - b.start);
    const merged: { start: number; end: number }[] = [];
    for (const range of ranges) {
      const last = merged.at(-1);
      if (last && range.start <= last.end) last.end = Math.max(last.end, range.end);
      else merged.push({ ...range });
    }
    return merged.map((range) => ({
      ...range,
      top: this.layout.entryTop(range.start),
      bottom: this.layout.entryTop(range.end),
    }));
  }

  // The card that holds the focus, and the one being reached.
  private keptIndices(): number[] {
    const active = document.activeElement;
    const focused =
      active && this.area().contains(active)
        ? active.closest(".feed-entry")?.querySelector<HTMLElement>(".snippet-card")?.dataset.snippetKey
        : undefined;
    return [focused, this.reaching ?? undefined].flatMap((key) => {
      const index = key === undefined ? undefined : this.indexByKey.get(key);
      return index === undefined ? [] : [index];
    });
  }

  // Where the feed's first entry starts inside the scroll area: below the area's padding and the top spacer's.
  private feedStart(): number {
    const area = this.area();
    const spacer = area.firstElementChild;
    const spacerPadding = spacer ? parseFloat(getComputedStyle(spacer).paddingTop) : 0;
    return (parseFloat(getComputedStyle(area).paddingTop) || 0) + (spacerPadding || 0);
  }

  // The room below the feed's last entry inside the scroll area.
  private feedEndPadding(): number {
    return parseFloat(getComputedStyle(this.area()).paddingBottom) || 0;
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

function sameSpacers(a: Spacers, b: Spacers): boolean {
  return (
    a.runs.length === b.runs.length &&
    a.runs.every((run, k) => run.start === b.runs[k]?.start && run.end === b.runs[k]?.end) &&
    a.gaps.every((gap, k) => gap === b.gaps[k])
  );
}
