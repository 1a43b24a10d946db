import { EditorSelection, type EditorState } from "@codemirror/state";

/** Splits a text where "‸" marks the cursor, or "«" and "»" a selection, into the document and its selection. */
export function unmark(marked: string): { doc: string; selection: EditorSelection } {
  const from = marked.search(/[‸«]/);
  const to = marked.includes("»") ? marked.indexOf("»") - 1 : from;
  return { doc: marked.replace(/[‸«»]/g, ""), selection: EditorSelection.single(from, to) };
}

/** The state's document with its main selection marked as `unmark` reads it. */
export function mark(state: EditorState): string {
  const { from, to } = state.selection.main;
  const doc = state.doc.toString();
  return from === to
    ? `${doc.slice(0, from)}‸${doc.slice(from)}`
    : `${doc.slice(0, from)}«${doc.slice(from, to)}»${doc.slice(to)}`;
}
