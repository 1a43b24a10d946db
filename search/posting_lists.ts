import type { PackedIntegerReader, PackedIntegerWriter } from "./packed_integers.ts";

const FIELDS = 2;

// Grows by a quarter at least: amortised copies stay linear while the slack stays small, as these arrays are large.
function grown(array: Int32Array, least: number): Int32Array {
  if (array.length >= least) return array;
  const bigger = new Int32Array(Math.max(least, 16, Math.ceil(array.length * 1.25)));
  bigger.set(array);
  return bigger;
}

// Each slot's terms, as term × 2 + field, so that removing a document visits only its own terms.
class SlotTerms {
  private terms: Int32Array = new Int32Array(1024);
  private start: Int32Array = new Int32Array(64);
  private size: Int32Array = new Int32Array(64);
  private used = 0;
  private garbage = 0;

  // The slots' terms read off the postings, in arrays of exactly their size.
  static of(data: Int32Array, start: Int32Array, size: Int32Array): SlotTerms {
    const bySlot = new SlotTerms();
    let slotCount = 0;
    for (let term = 0; term < start.length; term++) {
      const count = size[term] ?? 0;
      if (count > 0) slotCount = Math.max(slotCount, ((data[(start[term] ?? 0) + 2 * count - 2] ?? 0) >> 1) + 1);
    }
    const slotSize = new Int32Array(slotCount);
    let total = 0;
    for (let term = 0; term < start.length; term++) {
      const from = start[term] ?? 0;
      const to = from + (size[term] ?? 0) * 2;
      for (let p = from; p < to; p += 2) {
        const slot = (data[p] ?? 0) >> 1;
        slotSize[slot] = (slotSize[slot] ?? 0) + 1;
      }
      total += size[term] ?? 0;
    }
    const slotStart = new Int32Array(slotCount);
    for (let slot = 1; slot < slotCount; slot++)
      slotStart[slot] = (slotStart[slot - 1] ?? 0) + (slotSize[slot - 1] ?? 0);
    const terms = new Int32Array(total);
    const filled = slotStart.slice();
    for (let term = 0; term < start.length; term++) {
      const from = start[term] ?? 0;
      const to = from + (size[term] ?? 0) * 2;
      for (let p = from; p < to; p += 2) {
        const entry = data[p] ?? 0;
        const at = filled[entry >> 1] ?? 0;
        terms[at] = term * FIELDS + (entry & 1);
        filled[entry >> 1] = at + 1;
      }
    }
    bySlot.terms = terms;
    bySlot.start = slotStart;
    bySlot.size = slotSize;
    bySlot.used = total;
    return bySlot;
  }

  add(slot: number, termFields: readonly number[]): void {
    if (this.garbage > 1024 && this.garbage * 2 > this.used) this.compact();
    this.start = grown(this.start, slot + 1);
    this.size = grown(this.size, slot + 1);
    this.terms = grown(this.terms, this.used + termFields.length);
    this.start[slot] = this.used;
    this.size[slot] = termFields.length;
    this.terms.set(termFields, this.used);
    this.used += termFields.length;
  }

  // The slot's terms, which it no longer holds; the view stays valid until the next `add`.
  take(slot: number): Int32Array {
    const from = this.start[slot] ?? 0;
    const count = this.size[slot] ?? 0;
    this.size[slot] = 0;
    this.garbage += count;
    return this.terms.subarray(from, from + count);
  }

  private compact(): void {
    const terms = new Int32Array(Math.max(1024, Math.ceil((this.used - this.garbage) * 1.25)));
    let used = 0;
    for (let slot = 0; slot < this.start.length; slot++) {
      const from = this.start[slot] ?? 0;
      const count = this.size[slot] ?? 0;
      terms.set(this.terms.subarray(from, from + count), used);
      this.start[slot] = used;
      used += count;
    }
    this.terms = terms;
    this.used = used;
    this.garbage = 0;
  }
}

/** Every term's postings, each a pair (slot × 2 + field, occurrences), sorted by slot and field, in one arena. */
export class PostingLists {
  /** The postings of all terms, a term's run contiguous from `start`, `size` pairs long. */
  data: Int32Array;
  /** Where each term's run begins in `data`. */
  start: Int32Array;
  /** How many postings each term has. */
  size: Int32Array;
  /** How many documents hold each term in each field, at term × 2 + field. */
  frequency: Int32Array;
  private capacity: Int32Array;
  private used: number;
  private garbage = 0;
  // Built on the first change after an import, which then need not pay for it.
  private bySlot: SlotTerms | null = null;

  private constructor(data: Int32Array, start: Int32Array, size: Int32Array, frequency: Int32Array) {
    this.data = data;
    this.start = start;
    this.size = size;
    this.capacity = size.slice();
    this.frequency = frequency;
    this.used = data.length;
  }

  /** Lists without terms or documents. */
  static empty(): PostingLists {
    const lists = new PostingLists(new Int32Array(0), new Int32Array(0), new Int32Array(0), new Int32Array(0));
    lists.bySlot = new SlotTerms();
    return lists;
  }

  /** Makes room for terms up to `termCount`. */
  reserveTerms(termCount: number): void {
    this.start = grown(this.start, termCount);
    this.size = grown(this.size, termCount);
    this.capacity = grown(this.capacity, termCount);
    this.frequency = grown(this.frequency, termCount * FIELDS);
  }

  /** Records the slot's terms (term × 2 + field) with their occurrences; the slot must hold nothing. */
  addDocument(slot: number, termFields: readonly number[], occurrences: readonly number[]): void {
    this.slotTerms().add(slot, termFields);
    for (let i = 0; i < termFields.length; i++) {
      const termField = termFields[i] ?? 0;
      this.insert(termField >> 1, slot * FIELDS + (termField & 1), occurrences[i] ?? 0);
    }
  }

  /** Drops every posting of the slot. */
  removeDocument(slot: number): void {
    for (const termField of this.slotTerms().take(slot)) this.delete(termField >> 1, slot * FIELDS + (termField & 1));
  }

  /** Writes the postings of the given terms, slots renumbered through `slotIndex`, which must keep their order. */
  pack(terms: readonly number[], slotIndex: Int32Array, out: PackedIntegerWriter): void {
    const { data, start, size } = this;
    for (const term of terms) {
      const from = start[term] ?? 0;
      const to = from + (size[term] ?? 0) * 2;
      out.write((to - from) / 2);
      let previous = 0;
      for (let p = from; p < to; p += 2) {
        const posting = data[p] ?? 0;
        const entry = (slotIndex[posting >> 1] ?? 0) * FIELDS + (posting & 1);
        const occurrences = data[p + 1] ?? 1;
        // Most terms occur once in a field: a flag in the gap's lowest bit spares writing the count.
        out.write((entry - previous) * 2 + (occurrences > 1 ? 1 : 0));
        if (occurrences > 1) out.write(occurrences - 2);
        previous = entry;
      }
    }
  }

  /** Reads `postingCount` postings of `termCount` terms as `pack` wrote them; throws on postings that cannot be. */
  static unpack(
    input: PackedIntegerReader,
    termCount: number,
    postingCount: number,
    fieldLengths: Int32Array,
  ): PostingLists {
    const data = new Int32Array(postingCount * 2);
    const start = new Int32Array(termCount);
    const size = new Int32Array(termCount);
    const frequency = new Int32Array(termCount * FIELDS);
    const entryLimit = fieldLengths.length;
    const termsPerEntry = new Int32Array(entryLimit);
    let used = 0;
    for (let term = 0; term < termCount; term++) {
      const count = input.read();
      if (count === 0 || used + count * 2 > data.length) throw new Error("Damaged postings");
      start[term] = used;
      size[term] = count;
      let entry = -1;
      for (let i = 0; i < count; i++) {
        const gap = input.read();
        const next = (i === 0 ? 0 : entry) + (gap >>> 1);
        if (next <= entry || next >= entryLimit) throw new Error("Damaged postings");
        entry = next;
        data[used++] = entry;
        data[used++] = gap & 1 ? input.read() + 2 : 1;
        const termField = term * FIELDS + (entry & 1);
        frequency[termField] = (frequency[termField] ?? 0) + 1;
        termsPerEntry[entry] = (termsPerEntry[entry] ?? 0) + 1;
      }
    }
    input.expectEnd();
    if (used !== data.length) throw new Error("Damaged postings");
    // A field's length counts its distinct tokens before lower-casing, so it holds at most that many terms.
    for (let entry = 0; entry < entryLimit; entry++) {
      if ((termsPerEntry[entry] ?? 0) > (fieldLengths[entry] ?? 0)) throw new Error("Damaged postings: field length");
    }
    return new PostingLists(data, start, size, frequency);
  }

  private slotTerms(): SlotTerms {
    this.bySlot ??= SlotTerms.of(this.data, this.start, this.size);
    return this.bySlot;
  }

  private insert(term: number, entry: number, occurrences: number): void {
    const count = this.size[term] ?? 0;
    let from = this.start[term] ?? 0;
    if (count === (this.capacity[term] ?? 0)) from = this.relocate(term, count + Math.max(2, count >> 1));
    const data = this.data;
    // Documents arrive mostly in slot order, so the end is the usual place.
    let position = count;
    if (count > 0 && (data[from + 2 * count - 2] ?? 0) > entry) position = this.lowerBound(from, count, entry);
    data.copyWithin(from + 2 * position + 2, from + 2 * position, from + 2 * count);
    data[from + 2 * position] = entry;
    data[from + 2 * position + 1] = occurrences;
    this.size[term] = count + 1;
    this.frequency[term * FIELDS + (entry & 1)] = (this.frequency[term * FIELDS + (entry & 1)] ?? 0) + 1;
  }

  private delete(term: number, entry: number): void {
    const count = this.size[term] ?? 0;
    const from = this.start[term] ?? 0;
    const position = this.lowerBound(from, count, entry);
    this.data.copyWithin(from + 2 * position, from + 2 * position + 2, from + 2 * count);
    this.size[term] = count - 1;
    this.frequency[term * FIELDS + (entry & 1)] = (this.frequency[term * FIELDS + (entry & 1)] ?? 0) - 1;
  }

  private lowerBound(from: number, count: number, entry: number): number {
    let low = 0;
    let high = count;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if ((this.data[from + 2 * middle] ?? 0) < entry) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  // Moves the term's run to the end of the arena with room for `pairs` postings; the old place becomes garbage.
  private relocate(term: number, pairs: number): number {
    if (this.garbage > 4096 && this.garbage * 3 > this.used) this.compact();
    const from = this.start[term] ?? 0;
    if (this.used + pairs * 2 > this.data.length) this.data = grown(this.data, this.used + pairs * 2);
    this.data.copyWithin(this.used, from, from + (this.size[term] ?? 0) * 2);
    this.garbage += (this.capacity[term] ?? 0) * 2;
    this.start[term] = this.used;
    this.capacity[term] = pairs;
    this.used += pairs * 2;
    return this.used - pairs * 2;
  }

  private compact(): void {
    const data = new Int32Array(Math.max(1024, Math.ceil((this.used - this.garbage) * 1.25)));
    let used = 0;
    for (let term = 0; term < this.start.length; term++) {
      const from = this.start[term] ?? 0;
      const length = (this.capacity[term] ?? 0) * 2;
      data.set(this.data.subarray(from, from + length), used);
      this.start[term] = used;
      used += length;
    }
    this.data = data;
    this.used = used;
    this.garbage = 0;
  }
}
