import { get } from "svelte/store";
import { linkedFileName } from "../notes/note_links.ts";
import { snippetFileName, type Snippet } from "../notes/snippet.ts";
import { showNote } from "./show_note.ts";
import { linkNotice, selectedSnippetId, snippetList } from "./stores.ts";

// Addresses the program hands on: the browser opens them in a new tab, the desktop in the system browser.
const OUTSIDE_SCHEMES = new Set(["http:", "https:", "mailto:"]);

/** Whether a link in a note leaves the program: a web or mail address. */
export function opensOutside(href: string): boolean {
  try {
    return OUTSIDE_SCHEMES.has(new URL(href).protocol);
  } catch {
    return false;
  }
}

/** What a link to a note file the folder does not hold says, on its tooltip and when clicked. */
export function noNoteNamed(fileName: string): string {
  return `No note named "${fileName}"`;
}

/**
 * A click on a link in the card of `from`: a link to a note selects that note, which brings its card
 * into view, clearing a search that hides it first; a link to a note file the folder does not hold only says so; any other click selects the
 * card it was on. True when the browser should follow the link itself (a web or mail address, opened
 * outside the page); never for anything that would replace the application page.
 */
export function followLink(from: Snippet, href: string): boolean {
  const name = linkedFileName(href);
  if (name === null) {
    selectedSnippetId.set(from);
    return opensOutside(href);
  }
  const note = get(snippetList).find((snippet) => snippetFileName(snippet) === name);
  if (note === undefined) {
    linkNotice.set(noNoteNamed(name));
    return false;
  }
  showNote(note);
  return false;
}
