import MarkdownIt, { type MarkdownIt as Markdown } from "markdown-it";
import { carriedReferences } from "./carried_references.ts";
import { gfmStrikethrough } from "./gfm_strikethrough.ts";
import { tableAlignment } from "./table_alignment.ts";
import { tagFilter } from "./tag_filter.ts";
import { taskLists } from "./task_lists.ts";
import { wwwAutolinks } from "./www_autolinks.ts";

/**
 * The markdown of a card: GitHub-Flavored Markdown (tables, strikethrough, autolinks, task lists, the tag filter)
 * with raw HTML passed on for the sanitizer, and the definitions a long note's card carries from the text it leaves
 * out. markdown-it, because its time stays linear in the text where other parsers went quadratic on runs of
 * emphasis marks, and it caps nesting instead of overflowing the stack.
 * `breaks` makes a single newline a line break, as cards show it; the conformance test turns it off.
 */
export function cardMarkdown({ breaks }: { breaks: boolean }): Markdown {
  const md = new MarkdownIt({ html: true, linkify: true, breaks });
  md.use(gfmStrikethrough).use(tableAlignment).use(wwwAutolinks).use(taskLists).use(tagFilter).use(carriedReferences);
  // Every link is made and the sanitizer judges its address, as it judges a raw <a>: a script link shows as its
  // text without an address, not as markdown source.
  md.validateLink = () => true;
  // A line break is the tag alone, so the text after it starts at once.
  md.renderer.rules["hardbreak"] = () => "<br>";
  md.renderer.rules["softbreak"] = (_tokens, _index, options) => (options.breaks ? "<br>" : "\n");
  return md;
}
