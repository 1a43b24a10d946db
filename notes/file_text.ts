import type { FileVersion } from "./file_version.ts";

/** A file's text as read, and whether it is exactly the file's bytes: malformed UTF-8 reads as U+FFFD, which a write would keep. */
export interface FileText {
  text: string;
  exact: boolean;
  /** The version of the file these bytes were read from. */
  version: FileVersion;
  /** False when the host says the app may not write the file (its permissions); absent when it may. */
  writable?: false;
  /** The whole file's size, when it is over the note size limit and the text holds only its beginning. */
  cutFrom?: number;
}

const strict = new TextDecoder("utf-8", { fatal: true });
const lenient = new TextDecoder("utf-8");

/** Decodes a file's bytes as UTF-8 without its byte-order mark, malformed sequences as U+FFFD. */
export function decodeFileText(bytes: ArrayBuffer | Uint8Array, version: FileVersion = ""): FileText {
  try {
    return { text: strict.decode(bytes), exact: true, version };
  } catch {
    return { text: lenient.decode(bytes), exact: false, version };
  }
}
