/**
 * The largest note read whole into the page: a larger one shows as too large, is not edited, and is searched by its
 * beginning. A 64 MB note took the web process past 2 GB; 20 MB notes stay editable.
 */
export const NOTE_SIZE_LIMIT = 32 * 1024 * 1024;

/** A size in bytes as the user reads it: "64.0 MB". */
export function formatSize(bytes: number): string {
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** Why a note that large is not shown or edited. */
export function tooLargeReason(size: number): string {
  return `the note is too large to show (${formatSize(size)}; the limit is ${formatSize(NOTE_SIZE_LIMIT)})`;
}
