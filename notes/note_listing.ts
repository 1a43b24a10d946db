import type { FileVersion } from "./file_version.ts";

/** One listed note as the decoder hands it on: its time in ms is null where the host may not tell it. */
export type TakeListedNote = (name: string, lastModified: number | null, version: FileVersion) => void;

// Two u32 (count, text bytes); then per note an f64 time and two u32 lengths.
const HEADER_BYTES = 8;
const BYTES_PER_NOTE = 16;
const NOTE_SUFFIX = ".md";

/** A listing reply that does not hold what it says it holds. */
export class MalformedListingError extends Error {
  constructor(why: string) {
    super(`The folder's listing from the host is malformed: ${why}`);
    this.name = "MalformedListingError";
  }
}

/**
 * Reads the host's `fs.list_notes` reply (see host/fs/note_listing.hpp) and hands each note to `take` as it goes,
 * so the caller makes its records in the same pass. Every length is checked against the reply's own size before
 * anything is made of it: a short or lying reply fails with a `MalformedListingError`, and allocates no more than
 * the reply's size.
 */
export function readNoteListing(reply: unknown, take: TakeListedNote): void {
  if (!(reply instanceof ArrayBuffer)) throw new MalformedListingError("it is not bytes");
  if (reply.byteLength < HEADER_BYTES) throw new MalformedListingError(`${reply.byteLength} bytes hold no header`);
  const view = new DataView(reply);
  const count = view.getUint32(0, true);
  const textBytes = view.getUint32(4, true);
  const lengthsAt = HEADER_BYTES + count * 8;
  const textAt = HEADER_BYTES + count * BYTES_PER_NOTE;
  if (textAt + textBytes !== reply.byteLength) {
    throw new MalformedListingError(
      `it says ${count} notes and ${textBytes} bytes of names but holds ${reply.byteLength} bytes`,
    );
  }
  const text = decodeText(new Uint8Array(reply, textAt, textBytes));
  let at = 0;
  for (let index = 0; index < count; index++) {
    const nameEnd = at + view.getUint32(lengthsAt + index * 8, true);
    const versionEnd = nameEnd + view.getUint32(lengthsAt + index * 8 + 4, true);
    if (versionEnd > text.length) throw new MalformedListingError(`note ${index} runs past the names`);
    if (splitsPair(text, nameEnd) || splitsPair(text, versionEnd)) {
      throw new MalformedListingError(`note ${index} ends inside a character`);
    }
    const name = text.slice(at, nameEnd);
    checkListedName(name, index);
    const time = view.getFloat64(HEADER_BYTES + index * 8, true);
    take(name, Number.isFinite(time) ? time : null, text.slice(nameEnd, versionEnd));
    at = versionEnd;
  }
  if (at !== text.length) throw new MalformedListingError(`${text.length - at} characters of names are left over`);
}

function decodeText(bytes: Uint8Array): string {
  try {
    // A name may begin with U+FEFF: it is part of the name, not a mark to drop.
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    throw new MalformedListingError("its names are not UTF-8");
  }
}

// Whether a cut at `at` falls between the two halves of one character.
function splitsPair(text: string, at: number): boolean {
  const low = text.charCodeAt(at);
  const high = text.charCodeAt(at - 1);
  return low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff;
}

// The host lists only "*.md" files directly in the folder: any other name would reach a path the listing never named.
function checkListedName(name: string, index: number): void {
  if (!name.endsWith(NOTE_SUFFIX) || name.includes("/") || name.includes("\0")) {
    throw new MalformedListingError(`note ${index} is not named as a note of the folder: ${JSON.stringify(name)}`);
  }
}
