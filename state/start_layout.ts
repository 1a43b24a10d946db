import { currentFolder, isLoading } from "./stores.ts";

/** Where the page's head script reads which layout the next start's loading screen draws. */
export const START_LAYOUT_KEY = "velumark-startLayout";

/** Keeps in local storage which screen start-up ended on ("folder" or "welcome"), so the next start draws it first. */
export function mirrorStartLayout(): () => void {
  let loading = true;
  let layout = "welcome";
  const write = (): void => {
    if (loading) return;
    try {
      localStorage.setItem(START_LAYOUT_KEY, layout);
    } catch {
      // Best effort: without it the next start draws the welcome card's frame.
    }
  };
  const stopLoading = isLoading.subscribe((value) => {
    loading = value;
    write();
  });
  const stopFolder = currentFolder.subscribe((folder) => {
    layout = folder === null ? "welcome" : "folder";
    write();
  });
  return () => {
    stopLoading();
    stopFolder();
  };
}
