import { get } from "svelte/store";
import type { Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { onSnippetDeleted } from "./snippet_updates.ts";
import { currentFolder } from "./stores.ts";

/** Deletes the snippet's file and forgets the snippet; a failed deletion changes nothing and is only logged. */
export async function confirmDelete(snippet: Snippet): Promise<void> {
  const folder = get(currentFolder);
  if (folder === null) return;
  try {
    await new SnippetService(folder).deleteSnippet(snippet);
  } catch (error) {
    console.error("[ContentPanel] Failed to delete snippet:", error);
    return;
  }
  onSnippetDeleted(snippet);
}
