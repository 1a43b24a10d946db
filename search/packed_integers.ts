// Little-endian 5-bit digits: every digit but the last from '#'..'B', the last from ']'..'|'. Both ranges avoid '"'
// and '\', so JSON carries the text unescaped and parses it at copying speed.
const MORE = 0x23;
const LAST = 0x5d;
const DIGIT_BITS = 5;
const DIGIT_MASK = 31;
const DIGIT_COUNT = 32;
const MAX_DIGITS = 7;
const LIMIT = 2 ** 31;

/** Packs integers from 0 to 2^31 − 1 into an ASCII text. */
export function packIntegers(values: Int32Array): string {
  let bytes = new Uint8Array(values.length * 2 + MAX_DIGITS);
  let at = 0;
  for (let i = 0; i < values.length; i++) {
    if (at + MAX_DIGITS > bytes.length) {
      const bigger = new Uint8Array(bytes.length * 2);
      bigger.set(bytes);
      bytes = bigger;
    }
    let rest = values[i] ?? 0;
    if (rest < 0) throw new RangeError(`Cannot pack ${rest}`);
    while (rest >= DIGIT_COUNT) {
      bytes[at++] = MORE + (rest & DIGIT_MASK);
      rest >>>= DIGIT_BITS;
    }
    bytes[at++] = LAST + rest;
  }
  return new TextDecoder().decode(bytes.subarray(0, at));
}

/** The integers of a `packIntegers` text; throws on any other text. */
export function unpackIntegers(text: string): Int32Array {
  const values = new Int32Array(text.length);
  let value = 0;
  let scale = 1;
  let digits = 0;
  let at = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= LAST && code < LAST + DIGIT_COUNT) {
      value += (code - LAST) * scale;
      if (value >= LIMIT) throw new Error("Damaged packed integers");
      values[at++] = value;
      value = 0;
      scale = 1;
      digits = 0;
    } else if (code >= MORE && code < MORE + DIGIT_COUNT && ++digits < MAX_DIGITS) {
      value += (code - MORE) * scale;
      scale *= DIGIT_COUNT;
    } else {
      throw new Error("Damaged packed integers");
    }
  }
  if (digits !== 0) throw new Error("Damaged packed integers");
  return values.subarray(0, at);
}
