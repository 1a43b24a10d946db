import { get } from "svelte/store";
import { searchIndex } from "../search/search_index.ts";
import { autoSaveOnBlur } from "./auto_save_on_blur.ts";
import { createNewSnippet, stopEditing } from "./editor_operations.ts";
import { resync } from "./resync.ts";
import { conflictStore, currentFolder, editingSnippetId } from "./stores.ts";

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

/** Writes the editor's unsaved text and the index save still pending, which leaving the page would drop. */
export async function saveBeforeLeaving(): Promise<void> {
  // The index write starts at once: a browser tab going away may not outlive the note's write.
  void searchIndex.flushSave();
  await autoSaveOnBlur();
  await searchIndex.flushSave();
}

/**
 * What the desktop shell awaits before it quits or closes the window (neither blurs the page first): true once
 * the page's writes are done, false to keep the window while the user is asked about a note changed on disk —
 * quitting then would drop either the typed text or the file's, and the choice is theirs.
 */
export async function beforeQuit(): Promise<boolean> {
  if (get(conflictStore).show) return false;
  // A save that finds the file changed on disk asks, and the window stays while it does.
  let stop = (): void => {};
  const asked = new Promise<void>((resolve) => {
    stop = conflictStore.subscribe((conflict) => conflict.show && resolve());
  });
  try {
    await Promise.race([saveBeforeLeaving(), asked]);
  } finally {
    stop();
  }
  return !get(conflictStore).show;
}

// A browser tab may be closed while the question waits: the browser's own "leave?" question stands in for the answer.
function askBeforeUnload(event: BeforeUnloadEvent): void {
  if (get(conflictStore).show) event.preventDefault();
}

/** What the desktop shell finds on the window. */
export interface BeforeQuitWindow extends Window {
  velumarkBeforeQuit?: () => Promise<boolean>;
}

/** Installs the focus, blur, page-hide and key handlers and the shell's before-quit save on the window; returns their removal. */
export function listenToWindow(target: BeforeQuitWindow): () => void {
  const onFocus = (): void => void resyncOnFocus();
  const onBlur = (): void => void autoSaveOnBlur();
  // A browser gives no before-quit: leaving the page is the last chance, though its writes may not all finish.
  const onPageHide = (): void => void saveBeforeLeaving();
  target.addEventListener("focus", onFocus);
  target.addEventListener("blur", onBlur);
  target.addEventListener("pagehide", onPageHide);
  target.addEventListener("beforeunload", askBeforeUnload);
  target.addEventListener("keydown", handleGlobalKeydown);
  target.velumarkBeforeQuit = beforeQuit;
  return () => {
    target.removeEventListener("focus", onFocus);
    target.removeEventListener("blur", onBlur);
    target.removeEventListener("pagehide", onPageHide);
    target.removeEventListener("beforeunload", askBeforeUnload);
    target.removeEventListener("keydown", handleGlobalKeydown);
    delete target.velumarkBeforeQuit;
  };
}
