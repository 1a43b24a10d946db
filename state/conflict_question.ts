import { snippetFileName, type Snippet } from "../notes/snippet.ts";
import { conflictStore, hiddenConflict } from "./stores.ts";

/** The user's answer to a conflict: keep the editor's text, or take the file's. */
export type ConflictChoice = "local" | "disk";

let answerWaiting: ((choice: ConflictChoice) => void) | null = null;
// Questions about two notes (a refused save meeting a resync's question) are put one after the other.
let questions: Promise<unknown> = Promise.resolve();

/** Shows the conflict dialog for a snippet changed on disk while it has unsaved edits, and waits for the answer. */
export function askConflictChoice(snippet: Snippet, diskText: string, localText: string): Promise<ConflictChoice> {
  const answer = questions.then(
    () =>
      new Promise<ConflictChoice>((resolve) => {
        answerWaiting = resolve;
        conflictStore.set({
          show: true,
          sid: snippet,
          diskContent: diskText,
          localContent: localText,
          filename: snippetFileName(snippet),
        });
      }),
  );
  questions = answer;
  return answer;
}

/** Answers the waiting conflict question, if any, and hides the dialog. */
export function resolveConflict(choice: ConflictChoice): void {
  const answer = answerWaiting;
  answerWaiting = null;
  conflictStore.set(hiddenConflict());
  answer?.(choice);
}
