import { heldByModal } from "../state/index.ts";

// The dialogs holding the keys, the latest last: only it holds them, else two would pull the focus to and fro.
const holders: HTMLElement[] = [];

/**
 * Keeps the keys and the focus with a modal dialog while it shows: Tab and Shift+Tab go round its buttons, no
 * key reaches what lies beneath (the editor, the window's own keys), and a focus that strays comes back. The
 * returned function lets go and gives the focus to `returnTo`, by default back where it was.
 */
export function holdModalFocus(dialog: HTMLElement, first: HTMLElement, returnTo = focusBefore()): () => void {
  function holdKeys(event: KeyboardEvent): void {
    if (holders.at(-1) !== dialog) return;
    // Caught on the way down: nothing outside the dialog sees it.
    event.stopPropagation();
    const inside = event.target instanceof Node && dialog.contains(event.target);
    if (event.key === "Tab") {
      event.preventDefault();
      moveFocus(dialog, event.shiftKey ? -1 : 1);
    } else if (!inside) {
      event.preventDefault();
      first.focus();
    }
  }

  function keepFocus(event: FocusEvent): void {
    if (holders.at(-1) !== dialog) return;
    if (event.target instanceof Node && !dialog.contains(event.target)) first.focus();
  }

  window.addEventListener("keydown", holdKeys, true);
  window.addEventListener("focusin", keepFocus, true);
  holders.push(dialog);
  heldByModal.set(holders.length);
  first.focus();
  return () => {
    window.removeEventListener("keydown", holdKeys, true);
    window.removeEventListener("focusin", keepFocus, true);
    holders.splice(holders.lastIndexOf(dialog), 1);
    heldByModal.set(holders.length);
    returnTo()?.focus();
  };
}

function moveFocus(dialog: HTMLElement, step: number): void {
  const buttons = [...dialog.querySelectorAll("button")];
  const at = buttons.findIndex((button) => button === document.activeElement);
  const next = at < 0 ? (step > 0 ? 0 : buttons.length - 1) : (at + step + buttons.length) % buttons.length;
  buttons[next]?.focus();
}

function focusBefore(): () => HTMLElement | null {
  const before = document.activeElement;
  return () => (before instanceof HTMLElement && before.isConnected ? before : null);
}
