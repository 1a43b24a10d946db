/** A file's text as read, and whether it is exactly the file's bytes: malformed UTF-8 reads as U+FFFD, which a write would keep. */
export interface FileText {
  text: string;
  exact: boolean;
}

const strict = new TextDecoder("utf-8", { fatal: true });
const lenient = new TextDecoder("utf-8");

/** Decodes a file's bytes as UTF-8 without its byte-order mark, malformed sequences as U+FFFD. */
export function decodeFileText(bytes: ArrayBuffer | Uint8Array): FileText {
  try {
    return { text: strict.decode(bytes), exact: true };
  } catch {
    return { text: lenient.decode(bytes), exact: false };
  }
}
