import { encodedName } from "./note_links.ts";
import { compareDisplayOrder, sameSnippet, snippetFileName, type Snippet } from "./snippet.ts";

/** A note offered as the target of a new link: what the list shows and the markdown that choosing it writes. */
export interface LinkOffer {
  title: string;
  date: string;
  markdown: string;
}

// In link text these would close the text early, escape the closing bracket, or open a code span, an address,
// HTML, emphasis or strikethrough that swallows it or shows the title other than it is written.
const MARKUP = /[\\[\]`<*_~]|&(?=#?\w+;)/g;

/** The notes whose title holds the query's letters in order, newest first, the note being edited left out. */
export function linkOffers(notes: readonly Snippet[], query: string, current: Snippet | null): LinkOffer[] {
  const letters = folded(query).replace(/\s/gu, "");
  return notes
    .filter((note) => !sameSnippet(note, current) && holdsInOrder(folded(note.title), letters))
    .sort(compareDisplayOrder)
    .map((note) => ({ title: note.title, date: note.date, markdown: noteLinkMarkdown(note) }));
}

/** A markdown link to the note's file, its title as the link text. */
export function noteLinkMarkdown(note: Snippet): string {
  const text = note.title.replace(MARKUP, (character) => `\\${character}`);
  return `[${text}](${encodedName(snippetFileName(note))})`;
}

// Letter case and accents aside, so "cafe" finds "Café".
function folded(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

function holdsInOrder(text: string, letters: string): boolean {
  let at = 0;
  for (const letter of letters) {
    at = text.indexOf(letter, at);
    if (at < 0) return false;
    at += letter.length;
  }
  return true;
}
