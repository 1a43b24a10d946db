const DATE_LAYOUT = /^\d{4}-\d{2}-\d{2}$/;
// What file systems hold in one name; the date, the space and ".md" take 14 of them.
const NAME_BYTES = 255;
const NAME_BYTES_BESIDE_TITLE = "YYYY-MM-DD .md".length;

/** Refuses a date that would not name a snippet file: it must be four-two-two ASCII digits. */
export function checkSnippetDate(date: string): void {
  if (!DATE_LAYOUT.test(date)) throw new Error(`Date must be written as YYYY-MM-DD: "${date}"`);
}

/** Refuses a title that would not come back unchanged from its file name, or that names a path. */
export function checkSnippetTitle(title: string): void {
  if (title === "") throw new Error("Title cannot be empty");
  if (/^\s|\s$/u.test(title)) throw new Error("Title cannot begin or end with white space");
  if (/[\n\r\u2028\u2029]/.test(title)) throw new Error("Title cannot contain a line break");
  if (/[/\\]/.test(title)) throw new Error('Title cannot contain "/" or "\\"');
  const bytes = new TextEncoder().encode(title).length + NAME_BYTES_BESIDE_TITLE;
  if (bytes > NAME_BYTES)
    throw new Error(`Title is too long: its file name would take ${bytes} bytes, and at most ${NAME_BYTES} fit`);
}
