import { get } from "svelte/store";
import { autoSaveOnBlur } from "./auto_save_on_blur.ts";
import { createNewSnippet, stopEditing } from "./editor_operations.ts";
import { resync } from "./resync.ts";
import { currentFolder, editingSnippetId } from "./stores.ts";

let resyncRunning = false;

/** The window gained focus: resyncs the open folder unless a resync runs already (that focus is dropped, not queued). */
export async function resyncOnFocus(): Promise<void> {
  if (get(currentFolder) === null || resyncRunning) return;
  resyncRunning = true;
  try {
    await resync();
  } finally {
    resyncRunning = false;
  }
}

/** The window-wide keys: Cmd/Ctrl+N creates a snippet, Escape ends editing. */
export function handleGlobalKeydown(event: KeyboardEvent): void {
  if ((event.metaKey || event.ctrlKey) && event.key === "n") {
    event.preventDefault();
    void createNewSnippet();
  } else if (event.key === "Escape" && get(editingSnippetId) !== null) {
    event.preventDefault();
    stopEditing();
  }
}

/** What the desktop shell awaits before it quits or closes the window: neither blurs the page first. */
export interface BeforeQuitWindow extends Window {
  velumarkBeforeQuit?: () => Promise<void>;
}

/** Installs the focus, blur and key handlers and the shell's before-quit save on the window; returns their removal. */
export function listenToWindow(target: BeforeQuitWindow): () => void {
  const onFocus = (): void => void resyncOnFocus();
  const onBlur = (): void => void autoSaveOnBlur();
  target.addEventListener("focus", onFocus);
  target.addEventListener("blur", onBlur);
  target.addEventListener("keydown", handleGlobalKeydown);
  target.velumarkBeforeQuit = autoSaveOnBlur;
  return () => {
    target.removeEventListener("focus", onFocus);
    target.removeEventListener("blur", onBlur);
    target.removeEventListener("keydown", handleGlobalKeydown);
    delete target.velumarkBeforeQuit;
  };
}
