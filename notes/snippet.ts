/** One markdown note: its day and title come from the file name, `ts` from the file's time or our last write. */
export interface Snippet {
  date: string;
  title: string;
  ts?: number;
}

const SNIPPET_FILE_NAME = /^(\d{4}-\d{2}-\d{2})\s+(.+)\.md$/u;
const KEY_SEPARATOR = "|";

/** The file name of a snippet: date, one space, title, ".md". */
export function snippetFileName(snippet: Snippet): string {
  return `${snippet.date} ${snippet.title}.md`;
}

/** The snippet a listed file name stands for, or null when the file is not a snippet. */
export function parseSnippetFileName(name: string, lastModified: number): Snippet | null {
  const match = SNIPPET_FILE_NAME.exec(name);
  if (!match) return null;
  const [, date, title] = match;
  if (date === undefined || title === undefined) return null;
  return { date, title, ts: lastModified };
}

/** The identity of a snippet in every map and cache: date, "|", title. */
export function snippetKey(snippet: Snippet): string {
  return `${snippet.date}${KEY_SEPARATOR}${snippet.title}`;
}

/** Splits a snippet key at its first "|" (a title may hold more of them, a date never does). */
export function splitSnippetKey(key: string): { date: string; title: string } {
  const at = key.indexOf(KEY_SEPARATOR);
  if (at < 0) throw new Error(`Not a snippet key: ${key}`);
  return { date: key.slice(0, at), title: key.slice(at + 1) };
}

/** Whether two possibly empty values name the same snippet (date and title, letter case included). */
export function sameSnippet(a: Snippet | null | undefined, b: Snippet | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  return a.date === b.date && a.title === b.title;
}

/** The local calendar day of `time` as "YYYY-MM-DD". */
export function formatLocalDate(time: Date): string {
  const month = String(time.getMonth() + 1).padStart(2, "0");
  const day = String(time.getDate()).padStart(2, "0");
  return `${time.getFullYear()}-${month}-${day}`;
}

/** Display order for a stable sort: latest date first, then latest `ts` (absent counts as 0). */
export function compareDisplayOrder(a: Snippet, b: Snippet): number {
  if (a.date !== b.date) return a.date < b.date ? 1 : -1;
  return (b.ts ?? 0) - (a.ts ?? 0);
}
