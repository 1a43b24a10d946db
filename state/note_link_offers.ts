import { get } from "svelte/store";
import { linkOffers, type LinkOffer } from "../notes/link_offers.ts";
import { editingSnippetId, snippetList } from "./stores.ts";

/** The folder's notes a link typed in the editor may lead to, from the listed titles: no file is read. */
export function noteLinkOffers(query: string): LinkOffer[] {
  return linkOffers(get(snippetList), query, get(editingSnippetId));
}
