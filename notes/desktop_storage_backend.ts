import type { RepliedWithHeaders } from "../bridge/bridge_types.ts";
import { checkFileName } from "./check_file_name.ts";
import { decodeFileText, type FileText } from "./file_text.ts";
import { FileChangedError, recogniseChanged, type Expected, type FileVersion } from "./file_version.ts";
import { invokeHost } from "./host_request.ts";
import { NOTE_SIZE_LIMIT } from "./note_size_limit.ts";
import { mapBounded } from "./map_bounded.ts";
import { readNoteListing } from "./note_listing.ts";
import { PathQueue } from "./path_queue.ts";
import {
  ATTACHMENTS,
  type FileEntry,
  type FolderHandle,
  type FolderImage,
  type MakeFileRecord,
  type StorageBackend,
} from "./storage_backend.ts";

interface PathStatus {
  mtime: number | null;
  version?: FileVersion | null;
}

const TAG = "[DesktopStorage]";
// For listed files without a time: enough status requests in flight to keep the host's workers
// busy, few enough not to flood the channel.
const STATUS_REQUESTS_IN_FLIGHT = 32;
const CREATE_NEW = JSON.stringify({ createNew: true });
// The reply header in which the host tells the version of the file it read or wrote.
const VERSION_HEADER = "x-velumark-version";
// The read's reply header that says whether the app may write the file.
const WRITABLE_HEADER = "x-velumark-writable";
// The read's reply header that gives the whole file's size when the size limit cut the read short.
const SIZE_HEADER = "x-velumark-size";
const CONTENT_TYPE_HEADER = "content-type";
// The host's text for a write that failed after it had opened the file.
const WRITE_FAILED = "failed to write bytes to file at path: ";

/** The desktop application's backend: the notes folder through the host's file and folder-dialog operations. */
export class DesktopStorageBackend implements StorageBackend {
  // A read never overlaps a write of the same file, so a rename cannot read a half-finished save.
  readonly #queue = new PathQueue();

  isSupported(): boolean {
    return true;
  }

  async selectFolder(): Promise<FolderHandle | null> {
    const picked = await invokeHost<unknown>("dialog.open", {
      options: { directory: true, multiple: false, title: "Select Notes Folder" },
    });
    return typeof picked === "string" && picked !== "" ? picked : null;
  }

  getFolderName(folder: FolderHandle): string {
    const path = folderPath(folder);
    const last = path.replaceAll("\\", "/").split("/").at(-1) ?? "";
    return last === "" ? path : last;
  }

  listFiles(folder: FolderHandle): Promise<FileEntry[]> {
    return this.listFileRecords(folder, (name, lastModified, version) => ({ name, lastModified, version }));
  }

  async listFileRecords<T>(folder: FolderHandle, make: MakeFileRecord<T>): Promise<T[]> {
    const path = folderPath(folder);
    const reply = await invokeHost<unknown>("fs.list_notes", { path });
    const records: T[] = [];
    const untimed: string[] = [];
    const add = (name: string, lastModified: number, version: FileVersion): void => {
      const record = make(name, lastModified, version);
      if (record !== null) records.push(record);
    };
    readNoteListing(reply, (name, lastModified, version) =>
      lastModified === null ? untimed.push(name) : add(name, lastModified, version),
    );
    const stated = await mapBounded(untimed, STATUS_REQUESTS_IN_FLIGHT, (name) => this.#statusEntry(path, name));
    for (const file of stated) if (file !== null) add(file.name, file.lastModified, file.version);
    return records;
  }

  async readFile(folder: FolderHandle, name: string): Promise<string> {
    return (await this.readFileText(folder, name)).text;
  }

  async readFileText(folder: FolderHandle, name: string): Promise<FileText> {
    const path = filePath(folder, name);
    return this.#queue.run(path, async () => {
      try {
        const read = await invokeHost<RepliedWithHeaders>(
          "fs.read_text_file",
          { path, maxBytes: NOTE_SIZE_LIMIT },
          { withHeaders: true },
        );
        const text = decodeFileText(read.value as ArrayBuffer, versionOf(read));
        const size = read.headers[SIZE_HEADER];
        return {
          ...text,
          ...(read.headers[WRITABLE_HEADER] === "false" ? { writable: false as const } : {}),
          ...(size !== undefined ? { cutFrom: Number(size) } : {}),
        };
      } catch (error) {
        console.error(`${TAG} Failed to read file: ${path}`, error);
        throw error;
      }
    });
  }

  async writeFile(folder: FolderHandle, name: string, text: string, expected?: Expected): Promise<FileVersion> {
    const path = filePath(folder, name);
    const options =
      expected === undefined || expected === "" ? {} : { options: JSON.stringify({ expectVersion: expected }) };
    return this.#queue.run(path, async () => {
      try {
        return await this.#write(path, text, options);
      } catch (error) {
        const recognised = recogniseChanged(error);
        // A refusal over a newer version is a question for the user, not a failure.
        if (!(recognised instanceof FileChangedError)) console.error(`${TAG} Failed to write file: ${path}`, error);
        throw recognised;
      }
    });
  }

  async createFile(folder: FolderHandle, name: string, text: string): Promise<FileVersion | null> {
    const path = filePath(folder, name);
    return this.#queue.run(path, async () => {
      try {
        return await this.#write(path, text, { options: CREATE_NEW });
      } catch (error) {
        if (String(error).startsWith(WRITE_FAILED)) {
          // The exclusive open made this file, so the half-written copy is ours to take away.
          await invokeHost<null>("fs.remove", { path }).catch(() => undefined);
        } else if (await invokeHost<boolean>("fs.exists", { path }).catch(() => false)) {
          return null;
        }
        console.error(`${TAG} Failed to write file: ${path}`, error);
        throw error;
      }
    });
  }

  async deleteFile(folder: FolderHandle, name: string, expected?: FileVersion): Promise<void> {
    const path = filePath(folder, name);
    const args = expected === undefined || expected === "" ? { path } : { path, expectVersion: expected };
    return this.#queue.run(path, () =>
      invokeHost<null>("fs.remove", args).then(
        () => undefined,
        (error: unknown) => Promise.reject(recogniseChanged(error)),
      ),
    );
  }

  async fileExists(folder: FolderHandle, name: string): Promise<boolean> {
    const path = filePath(folder, name);
    return this.#queue.run(path, () => invokeHost<boolean>("fs.exists", { path }));
  }

  async readImage(folder: FolderHandle, path: string): Promise<FolderImage> {
    // The host judges the path where it really leads, links resolved, and the type by the bytes.
    const read = await invokeHost<RepliedWithHeaders>(
      "fs.read_image_file",
      { path: folderPath(folder), file: path },
      { withHeaders: true },
    );
    const type = read.headers[CONTENT_TYPE_HEADER] ?? "";
    return { blob: new Blob([read.value as ArrayBuffer], { type }), version: versionOf(read) };
  }

  async createAttachment(folder: FolderHandle, name: string, bytes: Uint8Array<ArrayBuffer>): Promise<boolean> {
    const root = folderPath(folder);
    checkFileName(name);
    await invokeHost<null>("fs.create_folder", { path: root, name: ATTACHMENTS });
    const path = `${root}/${ATTACHMENTS}/${name}`;
    return this.#queue.run(path, async () => {
      try {
        await this.#write(path, bytes, { options: CREATE_NEW });
        return true;
      } catch (error) {
        if (String(error).startsWith(WRITE_FAILED)) {
          // The exclusive open made this file, so the half-written copy is ours to take away.
          await invokeHost<null>("fs.remove", { path }).catch(() => undefined);
        } else if (await invokeHost<boolean>("fs.exists", { path }).catch(() => false)) {
          return false;
        }
        console.error(`${TAG} Failed to write attachment: ${path}`, error);
        throw error;
      }
    });
  }

  async #write(path: string, content: string | Uint8Array, headers: Record<string, string>): Promise<FileVersion> {
    const bytes = typeof content === "string" ? new TextEncoder().encode(content) : content;
    const written = await invokeHost<RepliedWithHeaders>("fs.write_text_file", bytes, {
      headers: { path: encodeURIComponent(path), ...headers },
      withHeaders: true,
    });
    return versionOf(written);
  }

  // Null for a file gone since the folder was read (a sync client replaces files so): it is no longer there to list.
  #statusEntry(folder: string, name: string): Promise<FileEntry | null> {
    const path = `${folder}/${name}`;
    return this.#queue.run(path, async () => {
      try {
        const status = await invokeHost<PathStatus>("fs.stat", { path });
        return { name, lastModified: status.mtime ?? Date.now(), version: status.version ?? "" };
      } catch {
        const there = await invokeHost<boolean>("fs.exists", { path }).catch(() => true);
        return there ? { name, lastModified: Date.now(), version: "" } : null;
      }
    });
  }
}

function versionOf(replied: RepliedWithHeaders): FileVersion {
  return replied.headers[VERSION_HEADER] ?? "";
}

function folderPath(folder: FolderHandle): string {
  if (typeof folder !== "string") throw new Error("DesktopStorageBackend requires path string");
  return folder;
}

function filePath(folder: FolderHandle, name: string): string {
  const path = folderPath(folder);
  checkFileName(name);
  return `${path}/${name}`;
}
