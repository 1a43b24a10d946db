// Every Unicode white space (tabs and U+0085 among them), the other spaces (Z) and punctuation (P);
// symbols (S) and the other control characters stay inside terms.
const SEPARATORS = /[\p{White_Space}\p{Z}\p{P}]+/u;
const BLANK = /^\p{White_Space}*$/u;

/** Splits a title, body or query into tokens at runs of separators, dropping the empty ends. */
export function tokenize(text: string): string[] {
  return text.split(SEPARATORS).filter((token) => token !== "");
}

/** True for a text of nothing but white space, in any of its Unicode forms: a query that asks for nothing. */
export function isBlank(text: string): boolean {
  return BLANK.test(text);
}
