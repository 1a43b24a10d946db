const PREFIX = "[Error loading content: ";
const SUFFIX = "]";

/** Whether a contents entry is the content panel's load-error text rather than a file's text. */
export function isLoadErrorText(text: string): boolean {
  // A file that really holds such a text is only read once more, which gives its true text.
  return text.startsWith(PREFIX) && text.endsWith(SUFFIX);
}

/** The text a card shows in place of a note it cannot show, and that the editor never takes for the file's. */
export function loadErrorText(reason: string): string {
  return `${PREFIX}${reason}${SUFFIX}`;
}
