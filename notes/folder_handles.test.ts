import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadFolderHandle, saveFolderHandle } from "./folder_handles.ts";

// Stored handles are structured clones; a plain record stands in for a directory handle here.
const handle = (name: string) => ({ kind: "directory", name }) as unknown as FileSystemDirectoryHandle;

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

function deleteDatabase(): Promise<"deleted" | "blocked"> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase("velumark-handles");
    request.onblocked = () => resolve("blocked");
    request.onsuccess = () => resolve("deleted");
    request.onerror = () => reject(request.error);
  });
}

describe("folder-handle database", () => {
  it("keeps each pick under its own key and gives null for an unknown key", async () => {
    await saveFolderHandle("fsa:Notes:1000", handle("Notes"));
    await saveFolderHandle("fsa:Notes:2000", handle("Notes"));
    await saveFolderHandle("fsa:Work:3000", handle("Work"));

    expect(await loadFolderHandle("fsa:Notes:1000")).toEqual(handle("Notes"));
    expect(await loadFolderHandle("fsa:Work:3000")).toEqual(handle("Work"));
    expect(await loadFolderHandle("fsa:Gone:1")).toBeNull();
  });

  it('creates version 1 with the object store "handles" without a key path', async () => {
    await saveFolderHandle("fsa:Notes:1000", handle("Notes"));
    const database = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open("velumark-handles");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const store = database.transaction("handles", "readonly").objectStore("handles");
    expect([database.version, [...database.objectStoreNames], store.keyPath]).toEqual([1, ["handles"], null]);
    database.close();
  });

  it("passes the error on, and closes the connection, when a version-1 database lacks the store", async () => {
    await new Promise<void>((resolve) => {
      const request = indexedDB.open("velumark-handles", 1);
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
    });
    await expect(loadFolderHandle("fsa:Notes:1000")).rejects.toThrow();
    expect(await deleteDatabase()).toBe("deleted");
  });

  it("closes its connection after each operation", async () => {
    await saveFolderHandle("fsa:Notes:1000", handle("Notes"));
    await loadFolderHandle("fsa:Notes:1000");
    await loadFolderHandle("fsa:Gone:1");
    expect(await deleteDatabase()).toBe("deleted");
  });
});
