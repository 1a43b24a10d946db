import { checkFileName } from "./check_file_name.ts";
import { decodeFileText, type FileText } from "./file_text.ts";
import { invokeHost } from "./host_request.ts";
import { mapBounded } from "./map_bounded.ts";
import { PathQueue } from "./path_queue.ts";
import type { FileEntry, FolderHandle, StorageBackend } from "./storage_backend.ts";

interface DirectoryEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
  // The host tells a listed file's modification time where a status request would; null elsewhere.
  mtime?: number | null;
}

interface PathStatus {
  mtime: number | null;
}

const TAG = "[DesktopStorage]";
// For listed files without a time: enough status requests in flight to keep the host's workers
// busy, few enough not to flood the channel.
const STATUS_REQUESTS_IN_FLIGHT = 32;
const CREATE_NEW = JSON.stringify({ createNew: true });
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

  async listFiles(folder: FolderHandle): Promise<FileEntry[]> {
    const path = folderPath(folder);
    const entries = await invokeHost<DirectoryEntry[]>("fs.read_dir", { path });
    const notes = entries.filter((entry) => entry.isFile && entry.name.endsWith(".md"));
    const files = await mapBounded(notes, STATUS_REQUESTS_IN_FLIGHT, async (entry) => ({
      name: entry.name,
      lastModified: typeof entry.mtime === "number" ? entry.mtime : await this.#modifiedTime(`${path}/${entry.name}`),
    }));
    return files.filter((file): file is FileEntry => file.lastModified !== null);
  }

  async readFile(folder: FolderHandle, name: string): Promise<string> {
    return (await this.readFileText(folder, name)).text;
  }

  async readFileText(folder: FolderHandle, name: string): Promise<FileText> {
    const path = filePath(folder, name);
    return this.#queue.run(path, async () => {
      try {
        return decodeFileText(await invokeHost<ArrayBuffer>("fs.read_text_file", { path }));
      } catch (error) {
        console.error(`${TAG} Failed to read file: ${path}`, error);
        throw error;
      }
    });
  }

  async writeFile(folder: FolderHandle, name: string, text: string): Promise<void> {
    const path = filePath(folder, name);
    return this.#queue.run(path, async () => {
      try {
        const bytes = new TextEncoder().encode(text);
        await invokeHost<null>("fs.write_text_file", bytes, { headers: { path: encodeURIComponent(path) } });
      } catch (error) {
        console.error(`${TAG} Failed to write file: ${path}`, error);
        throw error;
      }
    });
  }

  async createFile(folder: FolderHandle, name: string, text: string): Promise<boolean> {
    const path = filePath(folder, name);
    return this.#queue.run(path, async () => {
      try {
        const bytes = new TextEncoder().encode(text);
        await invokeHost<null>("fs.write_text_file", bytes, {
          headers: { path: encodeURIComponent(path), options: CREATE_NEW },
        });
        return true;
      } catch (error) {
        if (String(error).startsWith(WRITE_FAILED)) {
          // The exclusive open made this file, so the half-written copy is ours to take away.
          await invokeHost<null>("fs.remove", { path }).catch(() => undefined);
        } else if (await invokeHost<boolean>("fs.exists", { path }).catch(() => false)) {
          return false;
        }
        console.error(`${TAG} Failed to write file: ${path}`, error);
        throw error;
      }
    });
  }

  async deleteFile(folder: FolderHandle, name: string): Promise<void> {
    const path = filePath(folder, name);
    return this.#queue.run(path, () => invokeHost<null>("fs.remove", { path }).then(() => undefined));
  }

  async fileExists(folder: FolderHandle, name: string): Promise<boolean> {
    const path = filePath(folder, name);
    return this.#queue.run(path, () => invokeHost<boolean>("fs.exists", { path }));
  }

  // Null for a file gone since the folder was read (a sync client replaces files so): it is no longer there to list.
  #modifiedTime(path: string): Promise<number | null> {
    return this.#queue.run(path, async () => {
      try {
        return (await invokeHost<PathStatus>("fs.stat", { path })).mtime ?? Date.now();
      } catch {
        return (await invokeHost<boolean>("fs.exists", { path }).catch(() => true)) ? Date.now() : null;
      }
    });
  }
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
