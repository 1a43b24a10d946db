/**
 * A file's version as its backend sees it (desktop: modification time in ns, size and inode; browser: time and size).
 * Only equality means anything; "" is a version nobody told, which no write can be checked against.
 */
export type FileVersion = string;

/** What a write or a removal expects to find: the version it replaces, or no file at all. */
export type Expected = FileVersion | typeof ABSENT;

/** The expectation of a write that must not replace any file. */
export const ABSENT = "absent";

// The host's text for a write or removal it refused because the file moved on.
const HOST_CHANGED = "the file changed on disk since it was read: ";

/** A write or removal refused, touching nothing, because the file is no longer the version it expected. */
export class FileChangedError extends Error {
  constructor(readonly path: string) {
    super(`${HOST_CHANGED}${path}`);
    this.name = "FileChangedError";
  }
}

/** The refusal the host answered, as the error the page recognises; any other failure passes unchanged. */
export function recogniseChanged(error: unknown): unknown {
  if (typeof error === "string" && error.startsWith(HOST_CHANGED))
    return new FileChangedError(error.slice(HOST_CHANGED.length));
  return error;
}
