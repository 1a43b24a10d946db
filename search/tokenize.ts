// Line feed, carriage return, the spaces (Z) and punctuation (P). Tab and the other control characters (U+0085
// among them) and symbols (S) stay inside terms: two words joined by a tab are one term.
const SEPARATORS = /[\n\r\p{Z}\p{P}]+/u;
const BLANK = /^\p{White_Space}*$/u;

/** Splits a title, body or query into tokens at runs of separators, dropping the empty ends. */
export function tokenize(text: string): string[] {
  return text.split(SEPARATORS).filter((token) => token !== "");
}

/** True for a text of nothing but white space, in any of its Unicode forms: a query that asks for nothing. */
export function isBlank(text: string): boolean {
  return BLANK.test(text);
}
