import { get } from "svelte/store";
import { sameSnippet, snippetFileName, type Snippet } from "../notes/snippet.ts";
import { runSearch } from "../search/search_operations.ts";
import { displayedList, searchQuery, selectedSnippetId, snippetList } from "./stores.ts";

// Addresses the program hands on: the browser opens them in a new tab, the desktop in the system browser.
const OUTSIDE_SCHEMES = new Set(["http:", "https:", "mailto:"]);
// A relative link is read against a stand-in for the folder, the way a browser reads it: "./", "%20", "#part".
const FOLDER = new URL("https://folder.invalid/notes/");

/** Whether a link in a note leaves the program: a web or mail address. */
export function opensOutside(href: string): boolean {
  return OUTSIDE_SCHEMES.has(absoluteUrl(href)?.protocol ?? "");
}

/** The note of the open folder that a link names by its file name, relative to the folder; null for any other link. */
export function linkedNote(href: string): Snippet | null {
  const name = fileNameIn(href);
  if (name === null) return null;
  return get(snippetList).find((snippet) => snippetFileName(snippet) === name) ?? null;
}

/**
 * A click on a link in the card of `from`: a link to a note selects that note, which brings its card
 * into view, clearing a search that hides it first; any other click selects the card it was on. True
 * when the browser should follow the link itself (a web or mail address, opened outside the page);
 * never for anything that would replace the application page.
 */
export function followLink(from: Snippet, href: string): boolean {
  const note = linkedNote(href);
  if (note && !get(displayedList).some((shown) => sameSnippet(shown, note))) {
    runSearch("");
    searchQuery.set("");
  }
  selectedSnippetId.set(note ?? from);
  return opensOutside(href);
}

function absoluteUrl(href: string): URL | null {
  try {
    return new URL(href);
  } catch {
    return null;
  }
}

// Notes lie directly in the folder: a link with its own scheme, a host, a path of folders or a query names none.
function fileNameIn(href: string): string | null {
  if (absoluteUrl(href) !== null) return null;
  let url: URL;
  try {
    url = new URL(href, FOLDER);
  } catch {
    return null;
  }
  if (url.origin !== FOLDER.origin || url.search !== "" || !url.pathname.startsWith(FOLDER.pathname)) return null;
  const encoded = url.pathname.slice(FOLDER.pathname.length);
  if (encoded === "" || encoded.includes("/")) return null;
  try {
    return decodeURIComponent(encoded);
  } catch {
    return null;
  }
}
