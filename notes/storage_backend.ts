import type { FileText } from "./file_text.ts";

/** A notes folder as only its backend reads it: a path on the desktop, a directory handle in a browser. */
export type FolderHandle = string | FileSystemDirectoryHandle;

/** One listed ".md" file: its own name inside the folder and its modification time in ms. */
export interface FileEntry {
  name: string;
  lastModified: number;
}

/** Every access to a notes folder goes through one of these, chosen once per run for the platform. */
export interface StorageBackend {
  isSupported(): boolean;
  selectFolder(): Promise<FolderHandle | null>;
  getFolderName(folder: FolderHandle): string;
  listFiles(folder: FolderHandle): Promise<FileEntry[]>;
  readFile(folder: FolderHandle, name: string): Promise<string>;
  /** The file's text with whether it holds the file's bytes exactly (well-formed UTF-8). */
  readFileText(folder: FolderHandle, name: string): Promise<FileText>;
  writeFile(folder: FolderHandle, name: string, text: string): Promise<void>;
  /** Creates the file with `text` unless a file of that name exists: then it answers false and writes nothing. */
  createFile(folder: FolderHandle, name: string, text: string): Promise<boolean>;
  deleteFile(folder: FolderHandle, name: string): Promise<void>;
  fileExists(folder: FolderHandle, name: string): Promise<boolean>;
}
