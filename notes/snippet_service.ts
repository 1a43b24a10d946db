import { checkSnippetDate, checkSnippetTitle } from "./check_snippet_name.ts";
import { formOf, inForm, rememberForm, splitForm, type FileForm } from "./file_forms.ts";
import type { FileText } from "./file_text.ts";
import { formatLocalDate, parseSnippetFileName, snippetFileName, type Snippet } from "./snippet.ts";
import { currentStorage } from "./storage.ts";
import type { FolderHandle } from "./storage_backend.ts";

/** The snippet file operations on one notes folder, through the run's storage backend. */
export class SnippetService {
  constructor(readonly folder: FolderHandle) {}

  name(): string {
    return currentStorage().getFolderName(this.folder);
  }

  async listSnippetRecords(): Promise<Snippet[]> {
    const files = await currentStorage().listFiles(this.folder);
    return files.flatMap((file) => parseSnippetFileName(file.name, file.lastModified) ?? []);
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
    const { text, form } = splitForm(read.text, read.bom);
    rememberForm(this.folder, name, form);
    return { ...read, text };
  }

  /** Writes the text in the file's own form: its line ends where the lines are kept, and its byte-order mark. */
  async writeSnippet(snippet: Snippet, text: string): Promise<void> {
    const name = snippetFileName(snippet);
    const { written, form } = inForm(formOf(this.folder, name), text);
    await currentStorage().writeFile(this.folder, name, written);
    rememberForm(this.folder, name, form);
  }

  async deleteSnippet(snippet: Snippet): Promise<void> {
    const name = snippetFileName(snippet);
    await currentStorage().deleteFile(this.folder, name);
    rememberForm(this.folder, name, null);
  }

  async snippetExists(snippet: Snippet): Promise<boolean> {
    return currentStorage().fileExists(this.folder, snippetFileName(snippet));
  }

  /** Makes an empty snippet of `day` under the first free title: "Untitled", then "Untitled 1", "Untitled 2", … */
  async createSnippet(day: Date = new Date()): Promise<Snippet> {
    const date = formatLocalDate(day);
    checkSnippetDate(date);
    for (let counter = 0; ; counter++) {
      const candidate: Snippet = { date, title: counter === 0 ? "Untitled" : `Untitled ${counter}` };
      if (await this.snippetExists(candidate)) continue;
      // Created exclusively: a file that appeared since the test is left alone and the next title tried.
      if (await this.#createSnippetFile(candidate, "", null)) return { ...candidate, ts: Date.now() };
    }
  }

  /** Moves a snippet's text to the file of the new date and title; refuses to replace another snippet. */
  async renameSnippet(snippet: Snippet, date: string, title: string): Promise<Snippet> {
    // Only what changes is checked: a listed note whose title would be refused today can still move to another day.
    if (date !== snippet.date) checkSnippetDate(date);
    if (title !== snippet.title) checkSnippetTitle(title);
    const oldName = snippetFileName(snippet);
    const { text, exact } = await this.readSnippetText(snippet);
    // Its malformed bytes would come out as U+FFFD in the new file, and the old one would be gone.
    if (!exact) throw new Error(`Cannot rename "${oldName}": the file is not valid UTF-8 text`);
    // The text moves in the old file's form: its line ends and byte-order mark go with it.
    const form = formOf(this.folder, oldName);
    const renamed: Snippet = { date, title, ts: Date.now() };
    const newName = snippetFileName(renamed);
    if (oldName === newName) {
      await this.writeSnippet(renamed, text);
      return renamed;
    }
    const caseOnly = snippet.date === date && snippet.title.toLowerCase() === title.toLowerCase();
    const alreadyExists = new Error(`Snippet "${title}" already exists on ${date}`);
    if (!caseOnly && (await this.snippetExists(renamed))) throw alreadyExists;
    if (await this.#createSnippetFile(renamed, text, form)) {
      await this.deleteSnippet(snippet);
      return renamed;
    }
    // Where the file system ignores letter case, the taken name is this very file; only a second listed file is another snippet.
    if (!caseOnly || (await this.#listsBoth(oldName, newName))) throw alreadyExists;
    await this.#changeLetterCase(snippet, renamed, text, form);
    return renamed;
  }

  // The old and the new name are one entry here, so a write would keep the old letter case on disk. The text
  // goes to a spare file first: the old entry is then removed and the new one made, and no step removes the only copy.
  async #changeLetterCase(snippet: Snippet, renamed: Snippet, text: string, form: FileForm | null): Promise<void> {
    const spare = await this.#createSpare(renamed, text, form);
    await this.deleteSnippet(snippet);
    if (!(await this.#createSnippetFile(renamed, text, form))) {
      throw new Error(
        `Snippet "${renamed.title}" could not be made on ${renamed.date}; its text is kept in "${snippetFileName(spare)}"`,
      );
    }
    await this.deleteSnippet(spare);
  }

  async #createSpare(renamed: Snippet, text: string, form: FileForm | null): Promise<Snippet> {
    for (let counter = 1; ; counter++) {
      const spare: Snippet = {
        date: renamed.date,
        title: `${renamed.title} (renaming${counter === 1 ? "" : ` ${counter}`})`,
      };
      if (await this.#createSnippetFile(spare, text, form)) return spare;
    }
  }

  async #createSnippetFile(snippet: Snippet, text: string, form: FileForm | null): Promise<boolean> {
    const name = snippetFileName(snippet);
    const shaped = inForm(form, text);
    const created = await currentStorage().createFile(this.folder, name, shaped.written);
    if (created) rememberForm(this.folder, name, shaped.form);
    return created;
  }

  async #listsBoth(first: string, second: string): Promise<boolean> {
    const names = new Set((await currentStorage().listFiles(this.folder)).map((file) => file.name));
    return names.has(first) && names.has(second);
  }
}
