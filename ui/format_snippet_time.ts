/** The local time of a snippet's `ts` as two-digit hours and minutes in the user's form, or "" without one. */
export function formatSnippetTime(ts: number | undefined): string {
  if (!ts) return "";
  return new Date(ts).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
}
