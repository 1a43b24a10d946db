import { definitionsFrom } from "./later_definitions.ts";

// A card is a preview: markdown over megabytes would hold the page for seconds, while the editor takes the whole text.
const CARD_CHARACTERS = 100_000;
// The definitions found in the long notes seen last, kept for notes of this many characters in all: typing a query
// renders a card again at every key, and a note of many megabytes is scanned once.
const SCANNED_CHARACTERS_KEPT = 64_000_000;
const definitionsByText = new Map<string, string>();
let scannedCharactersKept = 0;

/** What a card renders of a note: the text, or only its beginning and the link reference definitions of the rest. */
export interface CardBeginning {
  shown: string;
  definitions: string;
}

export function cardBeginning(text: string): CardBeginning {
  const shown = beginning(text);
  return { shown, definitions: shown === text ? "" : laterDefinitions(text, shown.length) };
}

// Cut after a whole line where there is one, and never between the two halves of a surrogate pair.
function beginning(text: string): string {
  if (text.length <= CARD_CHARACTERS) return text;
  const lineEnd = text.lastIndexOf("\n", CARD_CHARACTERS);
  if (lineEnd > 0) return text.slice(0, lineEnd + 1);
  const last = text.charCodeAt(CARD_CHARACTERS - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? CARD_CHARACTERS - 1 : CARD_CHARACTERS);
}

function laterDefinitions(text: string, from: number): string {
  let definitions = definitionsByText.get(text);
  if (definitions === undefined) {
    definitions = definitionsFrom(text, from);
    scannedCharactersKept += text.length;
  } else {
    definitionsByText.delete(text);
  }
  // Most recently used last, so the oldest goes first; the newest stays whatever its length.
  definitionsByText.set(text, definitions);
  for (const [kept] of definitionsByText) {
    if (scannedCharactersKept <= SCANNED_CHARACTERS_KEPT || kept === text) break;
    definitionsByText.delete(kept);
    scannedCharactersKept -= kept.length;
  }
  return definitions;
}
