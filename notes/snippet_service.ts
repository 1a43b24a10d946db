import { checkSnippetDate, checkSnippetTitle } from "./check_snippet_name.ts";
import { formOf, inForm, rememberForm, splitForm, type FileForm } from "./file_forms.ts";
import type { FileText } from "./file_text.ts";
import { FileChangedError, type Expected, type FileVersion } from "./file_version.ts";
import { tooLargeReason } from "./note_size_limit.ts";
import { formatLocalDate, parseSnippetFileName, snippetFileName, snippetKey, type Snippet } from "./snippet.ts";
import { currentStorage } from "./storage.ts";
import type { FolderHandle } from "./storage_backend.ts";

/** A folder's snippets as listed, with the version of each one's file by snippet key. */
export interface SnippetListing {
  records: Snippet[];
  versions: Map<string, FileVersion>;
}

/** A snippet's file as written: its record and the version the write left. */
export interface WrittenSnippet {
  record: Snippet;
  version: FileVersion;
}

/** A moved snippet: its new record, the version of its new file, and the text that moved with it. */
export interface MovedSnippet extends WrittenSnippet {
  moved: FileText;
}

/** The snippet file operations on one notes folder, through the run's storage backend. */
export class SnippetService {
  constructor(readonly folder: FolderHandle) {}

  name(): string {
    return currentStorage().getFolderName(this.folder);
  }

  async listSnippetRecords(): Promise<Snippet[]> {
    return (await this.listSnippets()).records;
  }

  async listSnippets(): Promise<SnippetListing> {
    const versions = new Map<string, FileVersion>();
    const records = await currentStorage().listFileRecords(this.folder, (name, lastModified, version) => {
      const record = parseSnippetFileName(name, lastModified);
      if (record !== null) versions.set(snippetKey(record), version);
      return record;
    });
    return { records, versions };
  }

  async readSnippet(snippet: Snippet): Promise<string> {
    return (await this.readSnippetText(snippet)).text;
  }

  /**
   * The snippet's text with "\n" line ends, as the editor works, and whether it holds the file's bytes exactly (an
   * inexact text must not be written back). The file's own line ends and byte-order mark come back at the next write.
   */
  async readSnippetText(snippet: Snippet): Promise<FileText> {
    const name = snippetFileName(snippet);
    const read = await currentStorage().readFileText(this.folder, name);
    // An inexact text is never written back, so it has no form to keep.
    if (!read.exact) return read;
    const { text, form } = splitForm(read.text);
    rememberForm(this.folder, name, form);
    return { ...read, text };
  }

  /**
   * Writes the text in the file's own form: its line ends where the lines are kept, and its byte-order mark.
   * With `expected`, a file that moved on from that version is left alone (`FileChangedError`). Answers the version written.
   */
  async writeSnippet(snippet: Snippet, text: string, expected?: Expected): Promise<FileVersion> {
    const name = snippetFileName(snippet);
    const { written, form } = inForm(formOf(this.folder, name), text);
    const version = await currentStorage().writeFile(this.folder, name, written, expected);
    rememberForm(this.folder, name, form);
    return version;
  }

  async deleteSnippet(snippet: Snippet, expected?: FileVersion): Promise<void> {
    const name = snippetFileName(snippet);
    await currentStorage().deleteFile(this.folder, name, expected);
    rememberForm(this.folder, name, null);
  }

  async snippetExists(snippet: Snippet): Promise<boolean> {
    return currentStorage().fileExists(this.folder, snippetFileName(snippet));
  }

  /** Makes an empty snippet of `day` under the first free title: "Untitled", then "Untitled 1", "Untitled 2", … */
  async createSnippet(day: Date = new Date()): Promise<Snippet> {
    return (await this.createNote(day)).record;
  }

  /** `createSnippet`, answering the new file's version too. */
  async createNote(day: Date = new Date()): Promise<WrittenSnippet> {
    const date = formatLocalDate(day);
    checkSnippetDate(date);
    for (let counter = 0; ; counter++) {
      const candidate: Snippet = { date, title: counter === 0 ? "Untitled" : `Untitled ${counter}` };
      if (await this.snippetExists(candidate)) continue;
      // Created exclusively: a file that appeared since the test is left alone and the next title tried.
      const version = await this.#createSnippetFile(candidate, "", null);
      if (version !== null) return { record: { ...candidate, ts: Date.now() }, version };
    }
  }

  /** Writes the text as a new snippet beside this one, of its day: "Title (copy)", then "Title (copy 2)", … */
  async createCopy(snippet: Snippet, text: string): Promise<WrittenSnippet> {
    for (let counter = 1; ; counter++) {
      const candidate: Snippet = {
        date: snippet.date,
        title: `${snippet.title} (copy${counter === 1 ? "" : ` ${counter}`})`,
      };
      const version = await this.#createSnippetFile(candidate, text, formOf(this.folder, snippetFileName(snippet)));
      if (version !== null) return { record: { ...candidate, ts: Date.now() }, version };
    }
  }

  /** Moves a snippet's text to the file of the new date and title; refuses to replace another snippet. */
  async renameSnippet(snippet: Snippet, date: string, title: string): Promise<Snippet> {
    return (await this.moveSnippet(snippet, date, title)).record;
  }

  /**
   * `renameSnippet`, answering the new file's version and the text that moved. The old file goes only as the
   * version that was read: one written meanwhile by another program stays, and the rename is undone.
   */
  async moveSnippet(snippet: Snippet, date: string, title: string): Promise<MovedSnippet> {
    // Only what changes is checked: a listed note whose title would be refused today can still move to another day.
    if (date !== snippet.date) checkSnippetDate(date);
    if (title !== snippet.title) checkSnippetTitle(title);
    const oldName = snippetFileName(snippet);
    const moved = await this.readSnippetText(snippet);
    // Only its beginning was read: the rest would be lost.
    if (moved.cutFrom !== undefined) throw new Error(`Cannot rename "${oldName}": ${tooLargeReason(moved.cutFrom)}`);
    // Its malformed bytes would come out as U+FFFD in the new file, and the old one would be gone.
    if (!moved.exact) throw new Error(`Cannot rename "${oldName}": the file is not valid UTF-8 text`);
    const { text } = moved;
    // The text moves in the old file's form: its line ends go with it; the new file is written, so it has no mark.
    const form = formOf(this.folder, oldName);
    const renamed: Snippet = { date, title, ts: Date.now() };
    const newName = snippetFileName(renamed);
    if (oldName === newName) {
      return { record: renamed, version: await this.writeSnippet(renamed, text, moved.version), moved };
    }
    const caseOnly = snippet.date === date && snippet.title.toLowerCase() === title.toLowerCase();
    const alreadyExists = new Error(`Snippet "${title}" already exists on ${date}`);
    if (!caseOnly && (await this.snippetExists(renamed))) throw alreadyExists;
    const version = await this.#createSnippetFile(renamed, text, form);
    if (version !== null) {
      await this.#dropMovedFrom(snippet, moved.version, renamed, version);
      return { record: renamed, version, moved };
    }
    // Where the file system ignores letter case, the taken name is this very file; only a second listed file is another snippet.
    if (!caseOnly || (await this.#listsBoth(oldName, newName))) throw alreadyExists;
    return { record: renamed, version: await this.#changeLetterCase(snippet, moved, renamed, form), moved };
  }

  // The old file changed while its text was being copied: it keeps the newer text and the copy goes again.
  async #dropMovedFrom(snippet: Snippet, read: FileVersion, copy: Snippet, copyVersion: FileVersion): Promise<void> {
    try {
      await this.deleteSnippet(snippet, read);
    } catch (error) {
      if (!(error instanceof FileChangedError)) throw error;
      // A copy another program has written to meanwhile is theirs now, and stays.
      await this.deleteSnippet(copy, copyVersion).catch(() => undefined);
      throw new Error(`Cannot rename "${snippetFileName(snippet)}": it changed on disk while it was being renamed`);
    }
  }

  // The old and the new name are one entry here, so a write would keep the old letter case on disk. The text
  // goes to a spare file first: the old entry is then removed and the new one made, and no step removes the only copy.
  async #changeLetterCase(
    snippet: Snippet,
    moved: FileText,
    renamed: Snippet,
    form: FileForm | null,
  ): Promise<FileVersion> {
    const spare = await this.#createSpare(renamed, moved.text, form);
    await this.#dropMovedFrom(snippet, moved.version, spare.record, spare.version);
    const version = await this.#createSnippetFile(renamed, moved.text, form);
    if (version === null) {
      throw new Error(
        `Snippet "${renamed.title}" could not be made on ${renamed.date}; its text is kept in "${snippetFileName(spare.record)}"`,
      );
    }
    await this.deleteSnippet(spare.record);
    return version;
  }

  async #createSpare(renamed: Snippet, text: string, form: FileForm | null): Promise<WrittenSnippet> {
    for (let counter = 1; ; counter++) {
      const spare: Snippet = {
        date: renamed.date,
        title: `${renamed.title} (renaming${counter === 1 ? "" : ` ${counter}`})`,
      };
      const version = await this.#createSnippetFile(spare, text, form);
      if (version !== null) return { record: spare, version };
    }
  }

  async #createSnippetFile(snippet: Snippet, text: string, form: FileForm | null): Promise<FileVersion | null> {
    const name = snippetFileName(snippet);
    const shaped = inForm(form, text);
    const version = await currentStorage().createFile(this.folder, name, shaped.written);
    if (version !== null) rememberForm(this.folder, name, shaped.form);
    return version;
  }

  async #listsBoth(first: string, second: string): Promise<boolean> {
    const names = new Set((await currentStorage().listFiles(this.folder)).map((file) => file.name));
    return names.has(first) && names.has(second);
  }
}
