// Line breaks, Unicode spaces (Z) and punctuation (P); tabs and symbols (S) stay inside terms.
const SEPARATORS = /[\n\r\p{Z}\p{P}]+/u;

/** Splits a title, body or query into tokens at runs of separators, dropping the empty ends. */
export function tokenize(text: string): string[] {
  return text.split(SEPARATORS).filter((token) => token !== "");
}
