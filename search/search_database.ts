import { packFolderFiles, unpackFolderFiles, type StoredFileMeta } from "./folder_files.ts";

const DATABASE_NAME = "velumark-search";
// Version 2 adds the folder's packed file records and its write count beside the per-file records.
const DATABASE_VERSION = 2;
const INDEX_STORE = "search-index";
const META_STORE = "file-meta";
const FOLDER_INDEX = "folderId";
const FILES_STORE = "folder-files";
const WRITES_STORE = "folder-writes";

/** The cached index of one folder, keyed by `folderId`. */
export interface SearchIndexRecord {
  folderId: string;
  // The serialized index's UTF-8 bytes: a string would cross to the storage process as UTF-16, twice the size.
  indexData: ArrayBuffer;
  timestamp: number;
}

/** What the cache knows of one indexed snippet file, keyed by its snippet key `id`. */
export interface FileMetaRecord {
  id: string;
  date: string;
  title: string;
  ts: number;
  indexed: boolean;
  folderId: string;
}

let connection: Promise<IDBDatabase> | null = null;

/** The search cache's connection, opened (and created) on first use and kept; a failed open is retried next time. */
export function openSearchDatabase(): Promise<IDBDatabase> {
  connection ??= open().catch((error: unknown) => {
    connection = null;
    throw error;
  });
  return connection;
}

function open(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE_NAME, DATABASE_VERSION);
    request.onupgradeneeded = () => {
      const database = request.result;
      if (!database.objectStoreNames.contains(INDEX_STORE)) {
        database.createObjectStore(INDEX_STORE, { keyPath: "folderId" });
      }
      if (!database.objectStoreNames.contains(META_STORE)) {
        const meta = database.createObjectStore(META_STORE, { keyPath: "id" });
        meta.createIndex(FOLDER_INDEX, "folderId", { unique: false });
      }
      for (const name of [FILES_STORE, WRITES_STORE]) {
        if (!database.objectStoreNames.contains(name)) database.createObjectStore(name, { keyPath: "folderId" });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(`Failed to open ${DATABASE_NAME}`));
  });
}

function result<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
  });
}

// A write counts once it is committed: a full disk only shows when the transaction aborts.
function committed(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error("IndexedDB transaction failed"));
    transaction.onabort = () => reject(transaction.error ?? new Error("IndexedDB transaction aborted"));
  });
}

/** Writes the folder's serialized index, stamped with the current time, and brings its packed file records in step. */
export async function saveIndexRecord(folderId: string, text: string): Promise<void> {
  const indexData = new TextEncoder().encode(text).buffer;
  const transaction = (await openSearchDatabase()).transaction(
    [INDEX_STORE, META_STORE, FILES_STORE, WRITES_STORE],
    "readwrite",
  );
  const record: SearchIndexRecord = { folderId, indexData, timestamp: Date.now() };
  transaction.objectStore(INDEX_STORE).put(record);
  const writes = result(transaction.objectStore(WRITES_STORE).get(folderId));
  const packed = result(transaction.objectStore(FILES_STORE).get(folderId));
  void Promise.all([writes, packed]).then(([count, files]) => {
    if (writesOf(count) !== (files as { writes?: unknown } | undefined)?.writes)
      repackFolderFiles(transaction, folderId);
  });
  await committed(transaction);
}

/** The folder's count of file-record writes, as its "folder-writes" record holds it (none yet: 0). */
interface FolderWritesRecord {
  folderId: string;
  writes: number;
}

function writesOf(record: unknown): number {
  const writes = (record as Partial<FolderWritesRecord> | undefined)?.writes;
  return typeof writes === "number" ? writes : 0;
}

// Every change to a folder's file records counts a write in the same transaction, so that a packed copy knows
// whether it is in step: it holds the count it was packed at.
function countWrite(transaction: IDBTransaction, folderId: string): void {
  const store = transaction.objectStore(WRITES_STORE);
  store.get(folderId).onsuccess = (event) => {
    const previous = (event.target as IDBRequest<unknown>).result;
    const record: FolderWritesRecord = { folderId, writes: writesOf(previous) + 1 };
    store.put(record);
  };
}

// Reads the folder's file records and its write count in the transaction, and packs the first at the second.
function repackFolderFiles(transaction: IDBTransaction, folderId: string): Promise<Map<string, StoredFileMeta>> {
  const records = result(transaction.objectStore(META_STORE).index(FOLDER_INDEX).getAll(folderId));
  const writes = result(transaction.objectStore(WRITES_STORE).get(folderId));
  return Promise.all([records, writes]).then(([all, count]) => {
    const files = new Map((all as FileMetaRecord[]).map((file) => [file.id, { ts: file.ts, indexed: file.indexed }]));
    transaction.objectStore(FILES_STORE).put(packFolderFiles(folderId, writesOf(count), files));
    return files;
  });
}

/** A folder's search cache as one reopen reads it: the index text (as `loadIndexRecord`) and the file records. */
export interface FolderCache {
  indexText: string | null;
  files: Map<string, StoredFileMeta>;
}

/**
 * Reads the folder's index and its packed file records in one transaction; when the packed records are missing,
 * out of step with the per-file records or damaged, reads those instead in the same transaction and packs them again.
 */
export async function loadFolderCache(folderId: string): Promise<FolderCache> {
  const database = await openSearchDatabase();
  const transaction = database.transaction([INDEX_STORE, META_STORE, FILES_STORE, WRITES_STORE], "readonly");
  const [index, packed, count] = await Promise.all([
    result(transaction.objectStore(INDEX_STORE).get(folderId)),
    result(transaction.objectStore(FILES_STORE).get(folderId)),
    result(transaction.objectStore(WRITES_STORE).get(folderId)),
  ]);
  const indexText = indexTextOf(index);
  const writes = writesOf(count);
  const files = (packed as { writes?: unknown } | undefined)?.writes === writes ? unpackFolderFiles(packed) : null;
  if (files !== null) return { indexText, files };
  const records = (await result(
    transaction.objectStore(META_STORE).index(FOLDER_INDEX).getAll(folderId),
  )) as FileMetaRecord[];
  const read = new Map(records.map((file) => [file.id, { ts: file.ts, indexed: file.indexed }]));
  repackIfUnchanged(database, folderId, writes, read).catch((error: unknown) => console.error(error));
  return { indexText, files: read };
}

// Packs the file records read at the folder's `writes`-th write, unless a write has come since.
async function repackIfUnchanged(
  database: IDBDatabase,
  folderId: string,
  writes: number,
  files: ReadonlyMap<string, StoredFileMeta>,
): Promise<void> {
  const transaction = database.transaction([FILES_STORE, WRITES_STORE], "readwrite");
  const store = transaction.objectStore(FILES_STORE);
  transaction.objectStore(WRITES_STORE).get(folderId).onsuccess = (event) => {
    const now = writesOf((event.target as IDBRequest<unknown>).result);
    if (now === writes) store.put(packFolderFiles(folderId, writes, files));
  };
  await committed(transaction);
}

/**
 * The folder's serialized index, or null when there is none, it is empty, or it is of an older form (text rather
 * than bytes, so the folder is indexed anew); bytes that are not UTF-8 come back as text the import refuses.
 */
export async function loadIndexRecord(folderId: string): Promise<string | null> {
  const store = (await openSearchDatabase()).transaction(INDEX_STORE, "readonly").objectStore(INDEX_STORE);
  return indexTextOf(await result(store.get(folderId)));
}

function indexTextOf(record: unknown): string | null {
  const indexData = (record as { indexData?: unknown } | undefined)?.indexData;
  return indexData instanceof ArrayBuffer && indexData.byteLength > 0 ? new TextDecoder().decode(indexData) : null;
}

/** Writes one file's record under the folder that indexed it last, counting a write of that folder and of its former one. */
export async function putFileMeta(folderId: string, record: Omit<FileMetaRecord, "folderId">): Promise<void> {
  const transaction = (await openSearchDatabase()).transaction([META_STORE, WRITES_STORE], "readwrite");
  const meta = transaction.objectStore(META_STORE);
  meta.get(record.id).onsuccess = (event) => {
    const previous = (event.target as IDBRequest<Partial<FileMetaRecord> | undefined>).result;
    meta.put({ ...record, folderId });
    countWrite(transaction, folderId);
    if (typeof previous?.folderId === "string" && previous.folderId !== folderId) {
      countWrite(transaction, previous.folderId);
    }
  };
  await committed(transaction);
}

/** Every file record of the folder, by snippet key. */
export async function getFileMetaByFolder(folderId: string): Promise<Map<string, FileMetaRecord>> {
  const store = (await openSearchDatabase()).transaction(META_STORE, "readonly").objectStore(META_STORE);
  const records = (await result(store.index(FOLDER_INDEX).getAll(folderId))) as FileMetaRecord[];
  return new Map(records.map((record) => [record.id, record]));
}

/** Forgets the folder's cached index and all its file records, the packed ones too. */
export async function clearSearchCache(folderId: string): Promise<void> {
  const database = await openSearchDatabase();
  const indexTransaction = database.transaction(INDEX_STORE, "readwrite");
  indexTransaction.objectStore(INDEX_STORE).delete(folderId);
  await committed(indexTransaction);

  const metaTransaction = database.transaction([META_STORE, FILES_STORE, WRITES_STORE], "readwrite");
  const meta = metaTransaction.objectStore(META_STORE);
  metaTransaction.objectStore(FILES_STORE).delete(folderId);
  // Counted rather than reset, so that no packed copy written before can match the count again.
  countWrite(metaTransaction, folderId);
  const ids = await result(meta.index(FOLDER_INDEX).getAllKeys(folderId));
  for (const id of ids) meta.delete(id);
  await committed(metaTransaction);
}
