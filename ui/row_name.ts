import type { Snippet } from "../state/index.ts";
import { formatDateHeader } from "./format_date_header.ts";
import { formatSnippetTime } from "./format_snippet_time.ts";

/**
 * What a screen reader calls a row of the list: its title, its time and its day. The date dividers are drawn only
 * near the view, so the day travels with every row instead.
 */
export function rowName(snippet: Snippet): string {
  return [snippet.title, formatSnippetTime(snippet.ts), formatDateHeader(snippet.date)].filter(Boolean).join(", ");
}
