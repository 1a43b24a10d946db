import { writable, type Writable } from "svelte/store";

/** A number store mirrored in local storage, so a layout size is at hand before the configuration is read. */
function mirroredSize(key: string, fallback: number, min: number, max: number): Writable<number> {
  const size = writable(storedSize(key, fallback, min, max));
  size.subscribe((value) => {
    try {
      localStorage.setItem(key, String(value));
    } catch {
      // Best effort: the configuration is the lasting record of the size.
    }
  });
  return size;
}

function storedSize(key: string, fallback: number, min: number, max: number): number {
  let text: string | null = null;
  try {
    text = localStorage.getItem(key);
  } catch {
    return fallback;
  }
  if (text === null || text === "") return fallback;
  const parsed = Number.parseInt(text, 10);
  return Number.isNaN(parsed) ? fallback : Math.min(max, Math.max(min, parsed));
}

/** The left panel's width in pixels. */
export const leftPanelWidth = mirroredSize("velumark-leftPanelWidth", 300, 250, 600);
/** The floating editor's width in pixels. */
export const editorWidth = mirroredSize("velumark-editorWidth", 500, 300, 800);
/** The floating editor's height in pixels. */
export const editorHeight = mirroredSize("velumark-editorHeight", 400, 200, 600);
