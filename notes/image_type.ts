// Each known image's first bytes (null stands for any byte), with its media type.
const SIGNATURES: [number, (number | null)[], string][] = [
  [0, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "image/png"],
  [0, [0xff, 0xd8, 0xff], "image/jpeg"],
  [0, bytesOf("GIF87a"), "image/gif"],
  [0, bytesOf("GIF89a"), "image/gif"],
  [0, [...bytesOf("RIFF"), null, null, null, null, ...bytesOf("WEBP")], "image/webp"],
  [4, bytesOf("ftypavif"), "image/avif"],
  [4, bytesOf("ftypavis"), "image/avif"],
  [0, bytesOf("BM"), "image/bmp"],
  [0, [0, 0, 1, 0], "image/x-icon"],
];
// An SVG's root element comes after at most a byte-order mark, white space, an XML declaration, comments and a
// document type, all within its first few kilobytes.
const SVG_WINDOW = 4096;
const SVG_PROLOG = /^\uFEFF?(?:\s+|<\?[\s\S]*?\?>|<!--[\s\S]*?-->|<![^>]*>)*<svg[\s/>]/u;

/** The image type a file's first bytes show, as a media type; null for anything else, whatever the file's name. */
export function imageType(bytes: Uint8Array): string | null {
  for (const [offset, signature, type] of SIGNATURES) {
    if (signature.every((byte, at) => byte === null || bytes[offset + at] === byte)) return type;
  }
  const text = new TextDecoder("utf-8").decode(bytes.subarray(0, SVG_WINDOW));
  return SVG_PROLOG.test(text) ? "image/svg+xml" : null;
}

function bytesOf(text: string): number[] {
  return Array.from(text, (character) => character.charCodeAt(0));
}
