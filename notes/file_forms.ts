import { readLineEnds, writeLineEnds, type LineEnds } from "./line_ends.ts";
import type { FolderHandle } from "./storage_backend.ts";

/**
 * What a note's file holds beside its text: line ends other than "\n". A byte-order mark is not kept: the text is
 * read without it and written without it.
 */
export interface FileForm {
  ends: LineEnds;
}

// The forms of the files last read or written, kept only for files that have one: most notes are plain.
const forms = new Map<FolderHandle, Map<string, FileForm>>();

/** Splits a file's text into the text the app works in ("\n" line ends) and the file's form. */
export function splitForm(raw: string): { text: string; form: FileForm | null } {
  const { text, ends } = readLineEnds(raw);
  return { text, form: ends !== null ? { ends } : null };
}

/** The text to write for `text` in the file's form, and the form the file has once it is written. */
export function inForm(form: FileForm | null, text: string): { written: string; form: FileForm | null } {
  if (form === null) return { written: text, form: null };
  const written = writeLineEnds(form.ends, text);
  return { written, form: splitForm(written).form };
}

export function formOf(folder: FolderHandle, name: string): FileForm | null {
  return forms.get(folder)?.get(name) ?? null;
}

/** Remembers the form of a file just read or written; null forgets it. */
export function rememberForm(folder: FolderHandle, name: string, form: FileForm | null): void {
  const folderForms = forms.get(folder);
  if (form === null) {
    folderForms?.delete(name);
    return;
  }
  if (folderForms === undefined) forms.set(folder, new Map([[name, form]]));
  else folderForms.set(name, form);
}
