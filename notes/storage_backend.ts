import type { FileText } from "./file_text.ts";
import type { Expected, FileVersion } from "./file_version.ts";

/** A notes folder as only its backend reads it: a path on the desktop, a directory handle in a browser. */
export type FolderHandle = string | FileSystemDirectoryHandle;

/** One listed ".md" file: its own name inside the folder, its modification time in ms and its version. */
export interface FileEntry {
  name: string;
  lastModified: number;
  version: FileVersion;
}

/** Makes one listed file's record, or null to leave the file out. */
export type MakeFileRecord<T> = (name: string, lastModified: number, version: FileVersion) => T | null;

/** A picture of the notes folder as the page shows it: its bytes typed by what they hold, and their version. */
export interface FolderImage {
  blob: Blob;
  version: FileVersion;
}

/** Every access to a notes folder goes through one of these, chosen once per run for the platform. */
export interface StorageBackend {
  isSupported(): boolean;
  selectFolder(): Promise<FolderHandle | null>;
  getFolderName(folder: FolderHandle): string;
  listFiles(folder: FolderHandle): Promise<FileEntry[]>;
  /** The folder's ".md" files made into records by `make` as the listing is read, without a list of entries first. */
  listFileRecords<T>(folder: FolderHandle, make: MakeFileRecord<T>): Promise<T[]>;
  readFile(folder: FolderHandle, name: string): Promise<string>;
  /** The file's text with whether it holds the file's bytes exactly (well-formed UTF-8), and the version read. */
  readFileText(folder: FolderHandle, name: string): Promise<FileText>;
  /**
   * Replaces the file's text and answers the version written. With `expected`, a file that is no longer that
   * version (or exists at all, for `ABSENT`) is left as it is and the write fails with a `FileChangedError`.
   */
  writeFile(folder: FolderHandle, name: string, text: string, expected?: Expected): Promise<FileVersion>;
  /** Creates the file with `text` unless a file of that name exists: then it answers null and writes nothing. */
  createFile(folder: FolderHandle, name: string, text: string): Promise<FileVersion | null>;
  /** Removes the file; with `expected`, a file that is no longer that version stays and this fails with a `FileChangedError`. */
  deleteFile(folder: FolderHandle, name: string, expected?: FileVersion): Promise<void>;
  fileExists(folder: FolderHandle, name: string): Promise<boolean>;
  /**
   * The picture at `path` ("attachments/a b.png") in the folder or below it; fails for anything that is not an
   * image, is larger than `IMAGE_SIZE_LIMIT`, or lies outside the folder where it really is.
   */
  readImage(folder: FolderHandle, path: string): Promise<FolderImage>;
  /**
   * Writes `bytes` as the new file `name` of the folder's sub-folder `ATTACHMENTS`, made when first needed;
   * answers false, writing nothing, when a file of that name is there already.
   */
  createAttachment(folder: FolderHandle, name: string, bytes: Uint8Array<ArrayBuffer>): Promise<boolean>;
}

/** The sub-folder of the notes folder that pictures pasted or dropped into a note are written to. */
export const ATTACHMENTS = "attachments";
