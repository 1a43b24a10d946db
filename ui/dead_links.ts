import { linkedFileName, noNoteNamed } from "../state/index.ts";

/** Dims each link to a note file the folder does not hold, its tooltip saying so. */
export function markDeadLinks(root: DocumentFragment, noteNames: ReadonlySet<string>): void {
  for (const link of root.querySelectorAll("a[href]")) {
    const name = linkedFileName(link.getAttribute("href") ?? "");
    if (name === null || noteNames.has(name)) continue;
    link.classList.add("dead-link");
    link.setAttribute("title", noNoteNamed(name));
  }
}
