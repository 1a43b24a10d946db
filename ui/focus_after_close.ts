import { type Snippet, snippetKey } from "../state/index.ts";

/**
 * Where the keys go once the editor has closed: back to what opened it while that is still drawn outside the editor,
 * else the note's card, else the feed; never the page itself.
 */
export function focusAfterClose(
  opener: HTMLElement | null,
  editor: Element | null,
  snippet: Snippet | null,
): HTMLElement | null {
  if (opener !== null && opener.isConnected && opener !== document.body && !editor?.contains(opener)) return opener;
  const card =
    snippet === null
      ? null
      : document.querySelector<HTMLElement>(`.snippet-card[data-snippet-key="${CSS.escape(snippetKey(snippet))}"]`);
  return card ?? document.querySelector<HTMLElement>(".content-panel-inner");
}
