import { get } from "svelte/store";
import { saveEditedNote } from "./save_note.ts";
import { currentFolder, editingSnippetId, isDirty } from "./stores.ts";

/** Writes the editor's unsaved text when the window loses focus; a failure is logged and leaves the edits unsaved. */
export async function autoSaveOnBlur(): Promise<void> {
  const snippet = get(editingSnippetId);
  if (get(currentFolder) === null || snippet === null || !get(isDirty)) return;
  await saveEditedNote(snippet, { failureLog: "[Sync] Failed to auto-save:", knownTime: true });
}
