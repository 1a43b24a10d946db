const DATABASE_NAME = "velumark-search";
const DATABASE_VERSION = 1;
const INDEX_STORE = "search-index";
const META_STORE = "file-meta";
const FOLDER_INDEX = "folderId";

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

/** Writes the folder's serialized index, stamped with the current time. */
export async function saveIndexRecord(folderId: string, text: string): Promise<void> {
  const indexData = new TextEncoder().encode(text).buffer;
  const transaction = (await openSearchDatabase()).transaction(INDEX_STORE, "readwrite");
  const record: SearchIndexRecord = { folderId, indexData, timestamp: Date.now() };
  transaction.objectStore(INDEX_STORE).put(record);
  await committed(transaction);
}

/**
 * The folder's serialized index, or null when there is none, it is empty, or it is of an older form (text rather
 * than bytes, so the folder is indexed anew); bytes that are not UTF-8 come back as text the import refuses.
 */
export async function loadIndexRecord(folderId: string): Promise<string | null> {
  const store = (await openSearchDatabase()).transaction(INDEX_STORE, "readonly").objectStore(INDEX_STORE);
  const record = (await result(store.get(folderId))) as { indexData?: unknown } | undefined;
  const indexData = record?.indexData;
  return indexData instanceof ArrayBuffer && indexData.byteLength > 0 ? new TextDecoder().decode(indexData) : null;
}

/** Writes one file's record under the folder that indexed it last. */
export async function putFileMeta(folderId: string, record: Omit<FileMetaRecord, "folderId">): Promise<void> {
  const transaction = (await openSearchDatabase()).transaction(META_STORE, "readwrite");
  transaction.objectStore(META_STORE).put({ ...record, folderId });
  await committed(transaction);
}

/** Every file record of the folder, by snippet key. */
export async function getFileMetaByFolder(folderId: string): Promise<Map<string, FileMetaRecord>> {
  const store = (await openSearchDatabase()).transaction(META_STORE, "readonly").objectStore(META_STORE);
  const records = (await result(store.index(FOLDER_INDEX).getAll(folderId))) as FileMetaRecord[];
  return new Map(records.map((record) => [record.id, record]));
}

/** Forgets the folder's cached index and all its file records. */
export async function clearSearchCache(folderId: string): Promise<void> {
  const database = await openSearchDatabase();
  const indexTransaction = database.transaction(INDEX_STORE, "readwrite");
  indexTransaction.objectStore(INDEX_STORE).delete(folderId);
  await committed(indexTransaction);

  const metaTransaction = database.transaction(META_STORE, "readwrite");
  const meta = metaTransaction.objectStore(META_STORE);
  const ids = await result(meta.index(FOLDER_INDEX).getAllKeys(folderId));
  for (const id of ids) meta.delete(id);
  await committed(metaTransaction);
}
