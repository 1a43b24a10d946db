// What sequential focus navigation stops at, as far as a note's rendered markup and a card's controls go.
const TABBABLE =
  'a[href], area[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), summary, audio[controls], video[controls], [contenteditable=""], ' +
  '[contenteditable="true"], [tabindex]:not([tabindex="-1"])';

/** The elements inside `element` that Tab stops at, in document order. */
export function tabbablesIn(element: Element): HTMLElement[] {
  return [...element.querySelectorAll<HTMLElement>(TABBABLE)];
}

/** The end of a list that Tab enters it by: forwards the first entry, backwards the last. */
export type EntryEnd = "first" | "last";

/**
 * Lets Tab enter a container that draws only the entries near its view as if it drew them all: the browser
 * focuses the first or last entry drawn, and `land` gets the end Tab came in by and that element, to move the
 * focus to the entry it belongs to. Gives the function that stops it.
 */
export function enterByTab(container: HTMLElement, land: (end: EntryEnd, focused: Element) => void): () => void {
  let tabbing: EntryEnd | null = null;
  const keyDown = (event: KeyboardEvent): void => {
    // WebKitGTK names the key of Shift+Tab "Unidentified"; its code is still "Tab".
    if ((event.key !== "Tab" && event.code !== "Tab") || event.altKey || event.ctrlKey || event.metaKey) {
      // Input may come before the timer below has run: a focus that another key moves is no Tab's.
      tabbing = null;
      return;
    }
    tabbing = event.shiftKey ? "last" : "first";
    // The focus moves as the key's default action, before any task runs.
    setTimeout(() => (tabbing = null));
  };
  const focusIn = (event: FocusEvent): void => {
    const from = event.relatedTarget;
    if (tabbing === null || !(event.target instanceof Element)) return;
    if (from instanceof Node && container.contains(from)) return;
    const end = tabbing;
    tabbing = null;
    land(end, event.target);
  };
  window.addEventListener("keydown", keyDown, true);
  container.addEventListener("focusin", focusIn);
  return () => {
    window.removeEventListener("keydown", keyDown, true);
    container.removeEventListener("focusin", focusIn);
  };
}
