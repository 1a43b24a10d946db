import { describe, expect, it } from "vitest";
import { MalformedListingError, readNoteListing } from "./note_listing.ts";
import { encodeNoteListing, type HostListedNote } from "./note_listing_test_support.ts";

function read(reply: unknown): HostListedNote[] {
  const notes: HostListedNote[] = [];
  readNoteListing(reply, (name, mtime, version) => notes.push({ name, mtime, version }));
  return notes;
}

// A valid listing of `notes`, then changed by `change` as a broken or lying host would.
function altered(notes: HostListedNote[], change: (view: DataView) => ArrayBuffer | void): ArrayBuffer {
  const buffer = encodeNoteListing(notes);
  return change(new DataView(buffer)) ?? buffer;
}

const TWO: HostListedNote[] = [
  { name: "2024-05-01 Plan.md", mtime: 1_714_550_400_500, version: "1714550400500000000.4.17" },
  { name: "2024-05-02 Trip.md", mtime: null, version: "" },
];
// Offsets in a listing of two notes: the lengths start at 8 + 2 × 8, the text at 8 + 2 × 16.
const LENGTHS = 24;
const TEXT = 40;

describe("readNoteListing", () => {
  it.each<{ name: string; notes: HostListedNote[] }>([
    { name: "an empty folder", notes: [] },
    { name: "a note with its time and one without", notes: TWO },
    {
      name: "names of two-, three- and four-byte characters",
      notes: [
        { name: "2024-05-01 Café ☕.md", mtime: 1, version: "1.2.3" },
        { name: "2024-05-02 𝄞 clef.md", mtime: 2, version: "2.2.3" },
      ],
    },
    // A decoder that drops a leading byte-order mark would shorten the text and refuse the listing.
    { name: "a name that begins with U+FEFF", notes: [{ name: "\uFEFF2024-05-01 A.md", mtime: 3, version: "3.0.1" }] },
  ])("reads $name as the host listed it", ({ notes }) => {
    expect(read(encodeNoteListing(notes))).toEqual(notes);
  });

  it.each<{ name: string; reply: () => unknown; why: string }>([
    { name: "JSON entries", reply: () => [{ name: "a.md" }], why: "it is not bytes" },
    { name: "no bytes", reply: () => new ArrayBuffer(0), why: "0 bytes hold no header" },
    { name: "half a header", reply: () => new ArrayBuffer(7), why: "7 bytes hold no header" },
    {
      name: "a reply cut short",
      reply: () => encodeNoteListing(TWO).slice(0, -1),
      why: "it says 2 notes and 60 bytes of names but holds 99 bytes",
    },
    {
      name: "a count far larger than the reply",
      reply: () => altered(TWO, (view) => view.setUint32(0, 0xffffffff, true)),
      why: "it says 4294967295 notes",
    },
    {
      name: "a text length larger than the reply",
      reply: () => altered(TWO, (view) => view.setUint32(4, 0xffffffff, true)),
      why: "4294967295 bytes of names",
    },
    {
      name: "a name running past the text",
      reply: () => altered(TWO, (view) => view.setUint32(LENGTHS + 8, 1000, true)),
      why: "note 1 runs past the names",
    },
    {
      name: "lengths that leave text over",
      reply: () => altered([{ name: "a.md", mtime: 1, version: "1.2.3" }], (view) => view.setUint32(20, 2, true)),
      why: "3 characters of names are left over",
    },
    {
      name: "a name cut inside a character",
      reply: () =>
        altered([{ name: "𝄞.md", mtime: 1, version: "" }], (view) => {
          view.setUint32(16, 1, true);
          view.setUint32(20, 4, true);
        }),
      why: "note 0 ends inside a character",
    },
    {
      name: "names that are not UTF-8",
      reply: () => altered(TWO, (view) => view.setUint8(TEXT + 3, 0xff)),
      why: "its names are not UTF-8",
    },
    {
      name: "a name that is no note",
      reply: () => encodeNoteListing([{ name: "2024-05-01 A.txt", mtime: 1, version: "" }]),
      why: 'note 0 is not named as a note of the folder: "2024-05-01 A.txt"',
    },
    {
      name: "a name reaching out of the folder",
      reply: () => encodeNoteListing([{ name: "../2024-05-01 A.md", mtime: 1, version: "" }]),
      why: "not named as a note of the folder",
    },
    {
      name: "a name with a NUL",
      reply: () => encodeNoteListing([{ name: "a\0.md", mtime: 1, version: "" }]),
      why: "not named as a note of the folder",
    },
  ])("refuses $name with a clear error", ({ reply, why }) => {
    const reading = () => read(reply());
    expect(reading).toThrow(MalformedListingError);
    expect(reading).toThrow(why);
  });

  it("gives only listed notes or a MalformedListingError, whatever bytes of a listing are changed", () => {
    const valid = encodeNoteListing([...TWO, { name: "2024-05-03 𝄞.md", mtime: 9, version: "9.1.1" }]);
    let seed = 0x2545f491;
    const random = (below: number): number => {
      seed ^= seed << 13;
      seed ^= seed >>> 17;
      seed ^= seed << 5;
      return (seed >>> 0) % below;
    };
    for (let round = 0; round < 3000; round++) {
      const bytes = new Uint8Array(valid.slice(0, valid.byteLength - random(4)));
      for (let change = random(4) + 1; change > 0; change--) bytes[random(bytes.length)] = random(256);
      try {
        for (const note of read(bytes.buffer)) expect(note.name.endsWith(".md")).toBe(true);
      } catch (error) {
        expect(error).toBeInstanceOf(MalformedListingError);
      }
    }
  });
});
