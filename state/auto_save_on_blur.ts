import { get } from "svelte/store";
import { sameSnippet, snippetKey } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { conflictHolding } from "./conflict_question.ts";
import { failureText } from "./failure_text.ts";
import { knownModifiedTimes } from "./known_modified_times.ts";
import { startSave, takeSave } from "./save_order.ts";
import { onSnippetSaved } from "./snippet_updates.ts";
import { currentFolder, editingSnippetId, editorContent, isDirty, saveFailure } from "./stores.ts";

/** Writes the editor's unsaved text when the window loses focus; a failure is logged and leaves the edits unsaved. */
export async function autoSaveOnBlur(): Promise<void> {
  // The answer decides what the file holds; the state is read after it.
  const held = conflictHolding(get(editingSnippetId));
  if (held !== null) await held;
  const folder = get(currentFolder);
  const snippet = get(editingSnippetId);
  const text = get(editorContent);
  if (folder === null || snippet === null || !get(isDirty)) return;
  const save = startSave();
  try {
    await new SnippetService(folder).writeSnippet(snippet, text);
  } catch (error) {
    console.error("[Sync] Failed to auto-save:", error);
    if (sameSnippet(get(editingSnippetId), snippet)) saveFailure.set(failureText(error));
    return;
  }
  // The written file belongs to the folder it was written in, not to one opened meanwhile;
  // and a newer text already taken in is what the file ends with.
  if (get(currentFolder) !== folder || !takeSave(snippet, save)) return;
  if (sameSnippet(get(editingSnippetId), snippet)) saveFailure.set(null);
  const savedAt = Date.now();
  onSnippetSaved(snippet, text, savedAt);
  knownModifiedTimes.set(snippetKey(snippet), savedAt);
  if (sameSnippet(get(editingSnippetId), snippet) && get(editorContent) !== text) isDirty.set(true);
}
