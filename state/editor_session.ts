import { get } from "svelte/store";
import { sameSnippet, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { conflictHolding } from "./conflict_question.ts";
import { failureText } from "./failure_text.ts";
import { startSave, takeSave } from "./save_order.ts";
import { onSnippetRenamed, onSnippetSaved } from "./snippet_updates.ts";
import { currentFolder, editingSnippetId, editorContent, editorReadOnly, isDirty, saveFailure } from "./stores.ts";

// How long the editor waits after the last change of the document before it writes the text.
const AUTO_SAVE_DELAY_MS = 3000;

let autoSaveTimer: ReturnType<typeof setTimeout> | undefined;
// Title and date commits run one after another: a blur while an Enter's commit still runs would otherwise
// rename the old record a second time and answer with a false "already exists".
let commits: Promise<unknown> = Promise.resolve();
let queuedCommits = 0;
// The renames made while commits were queued, in order; kept only until the queue is empty.
let renamesWhileQueued: { from: Snippet; to: Snippet }[] = [];

/** The user changed the document: takes its whole text, marks it unsaved and restarts the auto-save timer. */
export function editorTextChanged(text: string): void {
  // A text that is not the file's bytes is never marked for writing.
  if (get(editorReadOnly)) return;
  editorContent.set(text);
  isDirty.set(true);
  cancelAutoSave();
  autoSaveTimer = setTimeout(() => {
    autoSaveTimer = undefined;
    void autoSaveEditor();
  }, AUTO_SAVE_DELAY_MS);
}

/** Drops a pending auto-save, as the editor does when it closes. */
export function cancelAutoSave(): void {
  clearTimeout(autoSaveTimer);
  autoSaveTimer = undefined;
}

/** The title field changed: a title other than the one last taken marks the editor unsaved. */
export function editorTitleChanged(title: string, takenTitle: string): void {
  if (title !== takenTitle && !get(editorReadOnly)) isDirty.set(true);
}

// Writes the edited snippet's unsaved text; resolves false when the write failed (the backend logged it).
async function autoSaveEditor(): Promise<boolean> {
  // The answer decides what the file holds; the state is read after it.
  const held = conflictHolding(get(editingSnippetId));
  if (held !== null) await held;
  const snippet = get(editingSnippetId);
  const folder = get(currentFolder);
  if (snippet === null || folder === null || !get(isDirty)) return true;
  const text = get(editorContent);
  const save = startSave();
  try {
    await new SnippetService(folder).writeSnippet(snippet, text);
  } catch (error) {
    if (sameSnippet(get(editingSnippetId), snippet)) saveFailure.set(failureText(error));
    return false;
  }
  // The written file belongs to the folder it was written in, not to one opened meanwhile;
  // and a newer text already taken in is what the file ends with.
  if (get(currentFolder) !== folder || !takeSave(snippet, save)) return true;
  if (sameSnippet(get(editingSnippetId), snippet)) saveFailure.set(null);
  onSnippetSaved(snippet, text);
  if (sameSnippet(get(editingSnippetId), snippet) && get(editorContent) !== text) isDirty.set(true);
  return true;
}

/** Renames the edited snippet to `title` after writing its text; resolves with the failure's message, or null. */
export function commitEditorTitle(title: string): Promise<string | null> {
  return oneAtATime(get(editingSnippetId), async (snippet) => {
    if (title === snippet.title) return null;
    return rename(snippet, snippet.date, title);
  });
}

/** Moves the edited snippet to the picked day after writing its text; resolves with the failure's message, or null. */
export function commitEditorDate(date: string): Promise<string | null> {
  return oneAtATime(get(editingSnippetId), async (snippet) => {
    // A native date input that was cleared reports "": there is no day to move to.
    if (date === "" || date === snippet.date) return null;
    return rename(snippet, date, snippet.title);
  });
}

// A commit acts on the snippet it was asked for, not on whatever the editor holds when its turn comes (the
// user may have opened another note meanwhile); a rename made by a commit ahead of it is followed.
function oneAtATime(
  asked: Snippet | null,
  commit: (snippet: Snippet) => Promise<string | null>,
): Promise<string | null> {
  if (asked === null) return Promise.resolve(null);
  const since = renamesWhileQueued.length;
  queuedCommits += 1;
  const result = commits
    .then(() => commit(followRenames(asked, since)))
    .finally(() => {
      queuedCommits -= 1;
      if (queuedCommits === 0) renamesWhileQueued = [];
    });
  commits = result.catch(() => undefined);
  return result;
}

function followRenames(snippet: Snippet, since: number): Snippet {
  return renamesWhileQueued
    .slice(since)
    .reduce((followed, { from, to }) => (sameSnippet(followed, from) ? to : followed), snippet);
}

async function rename(snippet: Snippet, date: string, title: string): Promise<string | null> {
  const held = conflictHolding(snippet);
  if (held !== null) await held;
  const folder = get(currentFolder);
  if (folder === null) return null;
  // The text goes under the old name first; if that fails the rename does not happen, and nothing is shown.
  // An editor that moved on to another note wrote this one's text as it left it.
  if (sameSnippet(get(editingSnippetId), snippet) && !(await autoSaveEditor())) return null;
  let renamed: Snippet;
  try {
    renamed = await new SnippetService(folder).renameSnippet(snippet, date, title);
  } catch (error) {
    return failureText(error);
  }
  renamesWhileQueued.push({ from: snippet, to: renamed });
  if (get(currentFolder) === folder) onSnippetRenamed(snippet, renamed);
  return null;
}
