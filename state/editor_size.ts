import { get } from "svelte/store";
import { getEditorSize, setEditorSize } from "../notes/config/config_settings.ts";
import { editorHeight, editorWidth } from "./stores.ts";

/** Which sizes a resize handle changes. */
export type ResizeDirection = "width" | "height" | "both";

const WIDTH = { min: 300, max: 800 };
const HEIGHT = { min: 200, max: 600 };

const clamp = (value: number, { min, max }: { min: number; max: number }): number =>
  Math.min(max, Math.max(min, Math.round(value)));

/** Takes the configuration's editor size into the size stores, as each opening does; a failed read changes nothing. */
export async function takeEditorSize(): Promise<void> {
  let size;
  try {
    size = await getEditorSize();
  } catch {
    return;
  }
  // A hand-edited configuration may hold any number; the card keeps to its limits.
  editorWidth.set(clamp(size.width, WIDTH));
  editorHeight.set(clamp(size.height, HEIGHT));
}

/** Follows the pointer during a resize: the card is anchored at the window's bottom right, so its top and left edges move. */
export function resizeEditor(
  direction: ResizeDirection,
  pointer: { x: number; y: number },
  view: { width: number; height: number },
): void {
  if (direction !== "height") editorWidth.set(clamp(view.width - pointer.x, WIDTH));
  if (direction !== "width") editorHeight.set(clamp(view.height - pointer.y, HEIGHT));
}

/** Writes the size reached at the end of a resize to the configuration, for the next openings. */
export function keepEditorSize(): void {
  setEditorSize({ width: get(editorWidth), height: get(editorHeight) }).catch((error: unknown) =>
    console.warn("[App] Failed to save editor size:", error),
  );
}
