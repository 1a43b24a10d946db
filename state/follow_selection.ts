import { get } from "svelte/store";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { loadSnippetContent } from "./content_loader.ts";
import { loadingSnippetIds, snippetContents } from "./stores.ts";

/** What the feed lends the selection follower: waiting for redraws, measuring and scrolling its cards. */
export interface FeedView {
  /** Resolves once the views have updated. */
  settled(): Promise<void>;
  /** Whether the snippet's card lies wholly inside the visible area; null when it has no card. */
  cardFullyVisible(snippet: Snippet): boolean | null;
  /** Brings the card to rest 16 px below the top edge, rendering it first if need be; false when it has no card. */
  scrollCardToTop(snippet: Snippet): Promise<boolean>;
  /** Queues the cards near the visible area. */
  loadVisible(): void;
}

// The latest selection of each feed: an earlier one whose read ends later must not scroll the feed away from it.
const latest = new WeakMap<FeedView, object>();

/** Scrolls the feed to the selected snippet unless its card is already wholly in view, or a later selection came. */
export async function scrollToIfNeeded(snippet: Snippet, view: FeedView): Promise<void> {
  const selection = {};
  latest.set(view, selection);
  await view.settled();
  if (view.cardFullyVisible(snippet) === true) return;
  await scrollToSnippet(snippet, view, () => latest.get(view) === selection);
}

/** Loads the snippet first (outside the queue), then, while `current`, scrolls its card to rest 16 px below the top edge. */
export async function scrollToSnippet(snippet: Snippet, view: FeedView, current = () => true): Promise<void> {
  await view.settled();
  const key = snippetKey(snippet);
  if (get(loadingSnippetIds).has(key)) {
    await loadingEnds(key);
    await view.settled();
  } else if (!get(snippetContents).has(key)) {
    await loadSnippetContent(snippet);
    await view.settled();
  }
  if (current() && (await view.scrollCardToTop(snippet))) view.loadVisible();
}

function loadingEnds(key: string): Promise<void> {
  return new Promise((resolve) => {
    const stop = loadingSnippetIds.subscribe((keys) => {
      if (keys.has(key)) return;
      // Deferred: the first call may come before `subscribe` has returned `stop`.
      queueMicrotask(() => stop());
      resolve();
    });
  });
}
