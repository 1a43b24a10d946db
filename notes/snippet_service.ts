import { checkSnippetDate, checkSnippetTitle } from "./check_snippet_name.ts";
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
    return currentStorage().readFile(this.folder, snippetFileName(snippet));
  }

  async writeSnippet(snippet: Snippet, text: string): Promise<void> {
    return currentStorage().writeFile(this.folder, snippetFileName(snippet), text);
  }

  async deleteSnippet(snippet: Snippet): Promise<void> {
    return currentStorage().deleteFile(this.folder, snippetFileName(snippet));
  }

  async snippetExists(snippet: Snippet): Promise<boolean> {
    return currentStorage().fileExists(this.folder, snippetFileName(snippet));
  }

  /** Makes an empty snippet of `day` under the first free title: "Untitled", then "Untitled 1", "Untitled 2", … */
  async createSnippet(day: Date = new Date()): Promise<Snippet> {
    const date = formatLocalDate(day);
    checkSnippetDate(date);
    let title = "Untitled";
    for (let counter = 1; await this.snippetExists({ date, title }); counter++) title = `Untitled ${counter}`;
    const snippet: Snippet = { date, title, ts: Date.now() };
    await this.writeSnippet(snippet, "");
    return snippet;
  }

  /** Moves a snippet's text to the file of the new date and title; refuses to replace another snippet. */
  async renameSnippet(snippet: Snippet, date: string, title: string): Promise<Snippet> {
    checkSnippetDate(date);
    checkSnippetTitle(title);
    const text = await this.readSnippet(snippet);
    const renamed: Snippet = { date, title, ts: Date.now() };
    // A change of letter case only stays one file on a file system that ignores case.
    const sameFile = snippet.date === date && snippet.title.toLowerCase() === title.toLowerCase();
    if (!sameFile && (await this.snippetExists(renamed))) {
      throw new Error(`Snippet "${title}" already exists on ${date}`);
    }
    await this.writeSnippet(renamed, text);
    if (!sameFile) await this.deleteSnippet(snippet);
    return renamed;
  }
}
