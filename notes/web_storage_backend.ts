import { checkFileName } from "./check_file_name.ts";
import { decodeFileText, type FileText } from "./file_text.ts";
import { ABSENT, FileChangedError, type Expected, type FileVersion } from "./file_version.ts";
import { IMAGE_SIZE_LIMIT } from "./image_size_limit.ts";
import { imageType } from "./image_type.ts";
import { NOTE_SIZE_LIMIT } from "./note_size_limit.ts";
import { PathQueue } from "./path_queue.ts";
import {
  ATTACHMENTS,
  type FileEntry,
  type FolderHandle,
  type FolderImage,
  type MakeFileRecord,
  type StorageBackend,
} from "./storage_backend.ts";

type DirectoryPicker = (options: { mode: "readwrite" }) => Promise<FileSystemDirectoryHandle>;

/** The browser's backend: the notes folder through a File System Access directory handle. */
export class WebStorageBackend implements StorageBackend {
  // Writes of one file end in the order they were asked for: each write's stream replaces the file when it
  // closes, so an older save whose stream closed last would otherwise end as the file's text.
  readonly #queues = new WeakMap<FileSystemDirectoryHandle, PathQueue>();

  isSupported(): boolean {
    return typeof window !== "undefined" && "showDirectoryPicker" in window;
  }

  async selectFolder(): Promise<FolderHandle | null> {
    const pickerWindow = window as unknown as { showDirectoryPicker: DirectoryPicker };
    try {
      return await pickerWindow.showDirectoryPicker({ mode: "readwrite" });
    } catch (error) {
      if (error instanceof DOMException && error.name === "AbortError") return null;
      throw error;
    }
  }

  getFolderName(folder: FolderHandle): string {
    return directory(folder).name;
  }

  listFiles(folder: FolderHandle): Promise<FileEntry[]> {
    return this.listFileRecords(folder, (name, lastModified, version) => ({ name, lastModified, version }));
  }

  async listFileRecords<T>(folder: FolderHandle, make: MakeFileRecord<T>): Promise<T[]> {
    const records: T[] = [];
    for await (const entry of directory(folder).values()) {
      if (entry.kind !== "file" || !entry.name.endsWith(".md")) continue;
      const file = await entry.getFile().catch(goneAsNull);
      const record = file === null ? null : make(entry.name, file.lastModified, versionOf(file));
      if (record !== null) records.push(record);
    }
    return records;
  }

  async readFile(folder: FolderHandle, name: string): Promise<string> {
    return (await this.readFileText(folder, name)).text;
  }

  async readFileText(folder: FolderHandle, name: string): Promise<FileText> {
    return this.#inTurn(folder, name, async () => {
      const file = await (await fileHandle(folder, name)).getFile();
      // A note over the limit is read only up to it, so it never has to fit in memory.
      if (file.size <= NOTE_SIZE_LIMIT) return decodeFileText(await file.arrayBuffer(), versionOf(file));
      const beginning = decodeFileText(await file.slice(0, NOTE_SIZE_LIMIT).arrayBuffer(), versionOf(file));
      return { ...beginning, cutFrom: file.size };
    });
  }

  async writeFile(folder: FolderHandle, name: string, text: string, expected?: Expected): Promise<FileVersion> {
    return this.#inTurn(folder, name, async () => {
      // File System Access locks nothing: the check comes as late as it can, right before the stream opens.
      if (expected !== undefined && expected !== "") await expectVersion(folder, name, expected);
      const handle = await fileHandle(folder, name, true);
      const stream = await handle.createWritable();
      await stream.write(text);
      await stream.close();
      return versionOf(await handle.getFile());
    });
  }

  async createFile(folder: FolderHandle, name: string, text: string): Promise<FileVersion | null> {
    // File System Access has no exclusive create: a file made between this test and the write is replaced.
    if (await this.fileExists(folder, name)) return null;
    return this.writeFile(folder, name, text);
  }

  async deleteFile(folder: FolderHandle, name: string, expected?: FileVersion): Promise<void> {
    const parent = directory(folder);
    checkFileName(name);
    return this.#inTurn(folder, name, async () => {
      if (expected !== undefined && expected !== "") await expectVersion(folder, name, expected);
      await parent.removeEntry(name);
    });
  }

  async fileExists(folder: FolderHandle, name: string): Promise<boolean> {
    const parent = directory(folder);
    checkFileName(name);
    try {
      await parent.getFileHandle(name);
      return true;
    } catch {
      return false;
    }
  }

  async readImage(folder: FolderHandle, path: string): Promise<FolderImage> {
    const names = path.split("/");
    // A directory handle reaches only what lies below it; a ".." would be refused there too, but never asked.
    if (names.some((name) => name === "" || name === "." || name === ".."))
      throw new Error(`Not in the folder: ${path}`);
    let parent = directory(folder);
    for (const name of names.slice(0, -1)) parent = await parent.getDirectoryHandle(name);
    const file = await (await parent.getFileHandle(names.at(-1) ?? "")).getFile();
    if (file.size > IMAGE_SIZE_LIMIT) throw new Error(`Larger than 20 MB: ${path}`);
    const type = imageType(new Uint8Array(await file.slice(0, 4096).arrayBuffer()));
    if (type === null) throw new Error(`Not an image: ${path}`);
    return { blob: file.slice(0, file.size, type), version: versionOf(file) };
  }

  async createAttachment(folder: FolderHandle, name: string, bytes: Uint8Array<ArrayBuffer>): Promise<boolean> {
    const attachments = await directory(folder).getDirectoryHandle(ATTACHMENTS, { create: true });
    // File System Access has no exclusive create: the test and the write go in one turn of the path, queued
    // on the notes folder's handle (each look-up of the sub-folder gives a new one), so a second picture given
    // the same name at once finds the first one's file.
    return this.#inTurn(folder, `${ATTACHMENTS}/${name}`, async () => {
      if (await this.fileExists(attachments, name)) return false;
      const stream = await (await fileHandle(attachments, name, true)).createWritable();
      await stream.write(bytes);
      await stream.close();
      return true;
    });
  }

  #inTurn<T>(folder: FolderHandle, name: string, operation: () => Promise<T>): Promise<T> {
    const parent = directory(folder);
    let queue = this.#queues.get(parent);
    if (queue === undefined) this.#queues.set(parent, (queue = new PathQueue()));
    return queue.run(name, operation);
  }
}

function versionOf(file: File): FileVersion {
  return `${file.lastModified}.${file.size}`;
}

// A file gone meanwhile loses nothing by being written again; only another version on disk refuses.
async function expectVersion(folder: FolderHandle, name: string, expected: Expected): Promise<void> {
  const file = await fileHandle(folder, name)
    .then((handle) => handle.getFile())
    .catch(goneAsNull);
  if (file === null) return;
  if (expected === ABSENT || versionOf(file) !== expected) throw new FileChangedError(name);
}

// A file gone since the folder was read (a sync client replaces files so) is no longer there to list.
function goneAsNull(error: unknown): null {
  if (error instanceof DOMException && error.name === "NotFoundError") return null;
  throw error;
}

function directory(folder: FolderHandle): FileSystemDirectoryHandle {
  if (typeof FileSystemDirectoryHandle === "undefined" || !(folder instanceof FileSystemDirectoryHandle)) {
    throw new Error("WebStorageBackend requires FileSystemDirectoryHandle");
  }
  return folder;
}

function fileHandle(folder: FolderHandle, name: string, create = false): Promise<FileSystemFileHandle> {
  const parent = directory(folder);
  checkFileName(name);
  return parent.getFileHandle(name, { create });
}
