const WORD_BEFORE = /[\p{L}\p{N}\p{M}'’]*$/u;
const WORD_AFTER = /^[\p{L}\p{N}\p{M}'’]*/u;

/**
 * Widens a text field's caret to the word around it, as the editor does on a right-click, so the web view's
 * menu offers to learn or ignore the word's spelling beside its corrections; a selection stays as it is.
 */
export function selectWordAtCaret(field: HTMLInputElement): void {
  const { selectionStart: start, selectionEnd: end, value } = field;
  if (start === null || start !== end) return;
  const before = WORD_BEFORE.exec(value.slice(0, start))?.[0].length ?? 0;
  const after = WORD_AFTER.exec(value.slice(start))?.[0].length ?? 0;
  if (before + after > 0) field.setSelectionRange(start - before, start + after);
}
