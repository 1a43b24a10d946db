// Little-endian 5-bit digits: every digit but the last from '#'..'B', the last from ']'..'|'. Both ranges avoid '"'
// and '\', so JSON carries the text unescaped and parses it at copying speed.
const MORE = 0x23;
const LAST = 0x5d;
const DIGIT_BITS = 5;
const DIGIT_MASK = 31;
const DIGIT_COUNT = 32;
const MAX_DIGITS = 7;
const LARGEST_SCALE = DIGIT_COUNT ** (MAX_DIGITS - 1);
const LIMIT = 2 ** 31;

/** Writes integers from 0 to 2^31 − 1 as a compact ASCII text. */
export class PackedIntegerWriter {
  private bytes: Uint8Array;
  private length = 0;

  /** A writer with room for about `expected` integers before it grows. */
  constructor(expected: number) {
    this.bytes = new Uint8Array(expected * 2 + MAX_DIGITS);
  }

  /** Appends one integer. */
  write(value: number): void {
    if (!(value >= 0 && value < LIMIT)) throw new RangeError(`Cannot pack ${value}`);
    let bytes = this.bytes;
    let at = this.length;
    if (at + MAX_DIGITS > bytes.length) {
      bytes = new Uint8Array(bytes.length * 2);
      bytes.set(this.bytes);
      this.bytes = bytes;
    }
    let rest = value;
    while (rest >= DIGIT_COUNT) {
      bytes[at++] = MORE + (rest & DIGIT_MASK);
      rest >>>= DIGIT_BITS;
    }
    bytes[at++] = LAST + rest;
    this.length = at;
  }

  /** The text of every integer written. */
  text(): string {
    return new TextDecoder().decode(this.bytes.subarray(0, this.length));
  }
}

/** Reads the integers of a `PackedIntegerWriter` text back; throws on anything else. */
export class PackedIntegerReader {
  private at = 0;

  constructor(private readonly packed: string) {}

  /** The next integer. */
  read(): number {
    const packed = this.packed;
    let at = this.at;
    let value = 0;
    let scale = 1;
    for (;;) {
      // Past the end, charCodeAt gives NaN, which no test below lets through.
      const code = packed.charCodeAt(at++);
      if (code >= LAST && code < LAST + DIGIT_COUNT) {
        this.at = at;
        value += (code - LAST) * scale;
        if (value >= LIMIT) throw new Error("Damaged packed integers");
        return value;
      }
      if (!(code >= MORE && code < MORE + DIGIT_COUNT) || scale === LARGEST_SCALE)
        throw new Error("Damaged packed integers");
      value += (code - MORE) * scale;
      scale *= DIGIT_COUNT;
    }
  }

  /** Throws unless every integer has been read. */
  expectEnd(): void {
    if (this.at !== this.packed.length) throw new Error("Damaged packed integers: text left over");
  }
}
