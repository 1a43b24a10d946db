import { get } from "svelte/store";
import { linkedFileName } from "../notes/note_links.ts";
import { snippetFileName, type Snippet } from "../notes/snippet.ts";
import { selectedSnippetId, snippetList } from "./stores.ts";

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

/** The note of the open folder that a link names by its file name, relative to the folder; null for any other link. */
export function linkedNote(href: string): Snippet | null {
  const name = linkedFileName(href);
  if (name === null) return null;
  return get(snippetList).find((snippet) => snippetFileName(snippet) === name) ?? null;
}

/**
 * A click on a link in the card of `from`: a link to a note selects that note, which brings its card
 * into view; any other click selects the card it was on. True when the browser should follow the
 * link itself (a web or mail address, opened outside the page); never for anything that would
 * replace the application page.
 */
export function followLink(from: Snippet, href: string): boolean {
  selectedSnippetId.set(linkedNote(href) ?? from);
  return opensOutside(href);
}
