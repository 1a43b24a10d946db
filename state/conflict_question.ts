import { snippetFileName, snippetKey, type Snippet } from "../notes/snippet.ts";
import { conflictStore, hiddenConflict } from "./stores.ts";

/** The user's answer to a conflict: keep the editor's text, or take the file's. */
export type ConflictChoice = "local" | "disk";

let answerWaiting: ((choice: ConflictChoice) => void) | null = null;

// The file in question: nothing writes it until the answer has been taken in, since a write would
// decide for the user (the editor's timer would put the typed text over the version they may choose).
let heldFile: { key: string; choice: Promise<ConflictChoice>; release: (choice: ConflictChoice) => void } | null = null;

/** Shows the conflict dialog for a snippet changed on disk while it has unsaved edits, and waits for the answer. */
export function askConflictChoice(snippet: Snippet, diskText: string, localText: string): Promise<ConflictChoice> {
  let release: (choice: ConflictChoice) => void = () => {};
  const choice = new Promise<ConflictChoice>((resolve) => (release = resolve));
  heldFile = { key: snippetKey(snippet), choice, release };
  return new Promise((resolve) => {
    answerWaiting = resolve;
    conflictStore.set({
      show: true,
      sid: snippet,
      diskContent: diskText,
      localContent: localText,
      filename: snippetFileName(snippet),
    });
  });
}

/** Answers the waiting conflict question, if any, and hides the dialog. */
export function resolveConflict(choice: ConflictChoice): void {
  const answer = answerWaiting;
  answerWaiting = null;
  conflictStore.set(hiddenConflict());
  answer?.(choice);
}

/** Lets the writes of the file in question go on; called once the answer is taken in, so they see its state. */
export function releaseConflictFile(choice: ConflictChoice): void {
  const held = heldFile;
  heldFile = null;
  held?.release(choice);
}

/** While a conflict question holds the snippet's file: the answer, once taken in; otherwise null. */
export function conflictHolding(snippet: Snippet | null): Promise<ConflictChoice> | null {
  return snippet !== null && heldFile?.key === snippetKey(snippet) ? heldFile.choice : null;
}
