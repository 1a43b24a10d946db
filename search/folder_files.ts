// The file records of one folder packed into one record, so that a reopen reads them in one request: the ids in
// one UTF-8 text (a file name never holds NUL), their times and indexed flags in parallel arrays.
const SEPARATOR = "\u0000";

/** What the cache recorded about one indexed file. */
export interface StoredFileMeta {
  ts: number;
  indexed: boolean;
}

/** A folder's file records as the "folder-files" store holds them; `writes` is the folder's write count they show. */
export interface FolderFilesRecord {
  folderId: string;
  writes: number;
  count: number;
  ids: ArrayBuffer;
  ts: ArrayBuffer;
  indexed: ArrayBuffer;
}

/** Packs the file records, by snippet key, as of the folder's `writes`-th write. */
export function packFolderFiles(
  folderId: string,
  writes: number,
  files: ReadonlyMap<string, StoredFileMeta>,
): FolderFilesRecord {
  const ts = new Float64Array(files.size);
  const indexed = new Uint8Array(files.size);
  let at = 0;
  for (const file of files.values()) {
    ts[at] = file.ts;
    indexed[at] = file.indexed ? 1 : 0;
    at += 1;
  }
  const ids = new TextEncoder().encode([...files.keys()].join(SEPARATOR)).buffer;
  return { folderId, writes, count: files.size, ids, ts: ts.buffer, indexed: indexed.buffer };
}

/** The file records a packed record holds, or null when it is not one this code wrote (damaged, or of another form). */
export function unpackFolderFiles(record: unknown): Map<string, StoredFileMeta> | null {
  if (!isPacked(record)) return null;
  const { count } = record;
  if (record.ts.byteLength !== count * 8 || record.indexed.byteLength !== count) return null;
  const ids = count === 0 ? [] : new TextDecoder().decode(record.ids).split(SEPARATOR);
  if (ids.length !== count) return null;
  const ts = new Float64Array(record.ts);
  const indexed = new Uint8Array(record.indexed);
  const files = new Map<string, StoredFileMeta>();
  for (let i = 0; i < count; i++) files.set(ids[i] ?? "", { ts: ts[i] ?? 0, indexed: indexed[i] === 1 });
  return files.size === count ? files : null;
}

function isPacked(record: unknown): record is FolderFilesRecord {
  if (typeof record !== "object" || record === null) return false;
  const { writes, count, ids, ts, indexed } = record as Partial<Record<keyof FolderFilesRecord, unknown>>;
  return (
    typeof writes === "number" &&
    Number.isInteger(count) &&
    (count as number) >= 0 &&
    ids instanceof ArrayBuffer &&
    ts instanceof ArrayBuffer &&
    indexed instanceof ArrayBuffer
  );
}
