import { DEFAULT_CONFIG, type EditorSize } from "./app_config.ts";
import { queueConfigWrite } from "./config_queue.ts";
import { getConfig } from "./get_config.ts";

/** The path of the folder opened last, or null. */
export async function getLastFolderPath(): Promise<string | null> {
  const path = await (await getConfig()).get("lastFolderPath");
  return typeof path === "string" ? path : null;
}

/** The stored left-panel width in pixels, or the default when none is stored. */
export async function getLeftPanelWidth(): Promise<number> {
  const width = await (await getConfig()).get("leftPanelWidth");
  return isSize(width) ? width : DEFAULT_CONFIG.leftPanelWidth;
}

/** Keeps the left-panel width for the next runs. */
export function setLeftPanelWidth(width: number): Promise<void> {
  return queueConfigWrite(async () => (await getConfig()).set("leftPanelWidth", width));
}

/** The stored floating-editor size, or the default when none is stored. */
export async function getEditorSize(): Promise<EditorSize> {
  const size = await (await getConfig()).get("editorSize");
  if (
    typeof size === "object" &&
    size !== null &&
    isSize((size as EditorSize).width) &&
    isSize((size as EditorSize).height)
  ) {
    return { width: (size as EditorSize).width, height: (size as EditorSize).height };
  }
  return { ...DEFAULT_CONFIG.editorSize };
}

/** Keeps the floating-editor size for the next runs. */
export function setEditorSize(size: EditorSize): Promise<void> {
  const value = { width: size.width, height: size.height };
  return queueConfigWrite(async () => (await getConfig()).set("editorSize", value));
}

function isSize(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}
