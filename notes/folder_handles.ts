const DATABASE = "velumark-handles";
const STORE = "handles";

/** Keeps a picked folder's directory handle under its recent-folder path ("fsa:<name>:<ms>"). */
export async function saveFolderHandle(key: string, handle: FileSystemDirectoryHandle): Promise<void> {
  const database = await openDatabase();
  await inTransaction(database, "readwrite", (store) => store.put(handle, key));
}

/** The directory handle kept under `key`, or null when there is none. */
export async function loadFolderHandle(key: string): Promise<FileSystemDirectoryHandle | null> {
  const database = await openDatabase();
  const found = await inTransaction(database, "readonly", (store) => store.get(key));
  return (found as FileSystemDirectoryHandle | undefined) ?? null;
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// Settles once the transaction has committed, so a saved handle is on disk before a recent folder names it.
function inTransaction<T>(
  database: IDBDatabase,
  mode: IDBTransactionMode,
  act: (store: IDBObjectStore) => IDBRequest<T>,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const transaction = database.transaction(STORE, mode);
    const request = act(transaction.objectStore(STORE));
    transaction.oncomplete = () => resolve(request.result);
    transaction.onabort = () => reject(transaction.error ?? request.error);
  }).finally(() => database.close());
}
