import { FullTextIndex } from "./full_text_index.ts";
import { LinkIndex } from "./link_index.ts";

/** A cached index rebuilt apart from the search index it will replace; "damaged" when its text could not be read. */
export type RebuiltIndex = { index: FullTextIndex; links: LinkIndex } | "damaged";

/** Rebuilds the index and links a text of `exportIndex` describes; a text it cannot read is logged, and "damaged". */
export function rebuildIndex(text: string): RebuiltIndex {
  try {
    const data: unknown = JSON.parse(text);
    return { index: FullTextIndex.fromJSON(data), links: LinkIndex.fromJSON((data as { links?: unknown }).links) };
  } catch (error) {
    console.error("Failed to import search index:", error);
    return "damaged";
  }
}
