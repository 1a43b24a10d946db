import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";

/**
 * A right-click with nothing selected selects the word that the press put the caret in, so the web view's
 * menu offers to learn or ignore the word's spelling beside its corrections, which it does only for a selection.
 */
export const selectWordOnContextMenu = EditorView.domEventHandlers({
  contextmenu(_event, view) {
    const selection = view.dom.ownerDocument.getSelection();
    const caret = selection?.isCollapsed ? selection.focusNode : null;
    if (!selection || !caret || !view.contentDOM.contains(caret)) return false;
    const word = view.state.wordAt(view.posAtDOM(caret, selection.focusOffset));
    if (word) view.dispatch({ selection: EditorSelection.single(word.from, word.to) });
    // The web view's own menu still opens, now over the selected word.
    return false;
  },
});
