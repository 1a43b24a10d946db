import { detectPlatform } from "../notes/storage.ts";

/** Whether the editor's text and title ask to be spell checked: on the desktop, whose web view marks misspelt words while its menu's Check Spelling is on; a browser keeps its own default. */
export function asksForSpellChecking(): boolean {
  return detectPlatform() === "desktop";
}
