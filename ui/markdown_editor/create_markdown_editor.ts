import { history, defaultKeymap, historyKeymap, indentWithTab, isolateHistory } from "@codemirror/commands";
import { markdown } from "@codemirror/lang-markdown";
import { indentUnit, syntaxHighlighting } from "@codemirror/language";
import { Annotation, Compartment, EditorState } from "@codemirror/state";
import { EditorView, keymap, placeholder } from "@codemirror/view";
import { attachImages } from "./attach_images.ts";
import { continueListItem } from "./continue_list_item.ts";
import { editorTheme } from "./editor_theme.ts";
import { highlightStyle } from "./highlight_style.ts";
import { longParagraphs } from "./long_paragraphs.ts";
import { noteLinkCompletion, type LinkOffers } from "./note_link_completion.ts";
import { selectWordOnContextMenu } from "./select_word_on_context_menu.ts";
import { uncheckedMarkup } from "./unchecked_markup.ts";

/** What the owner gives a new editor: where it lives, its first text, and whom it tells of changes and closing. */
export interface MarkdownEditorOptions {
  parent: HTMLElement;
  text: string;
  /** Refuses the user's changes; the owner's `replace` still works. */
  readOnly?: boolean;
  /** Asks the web view to check the spelling of the prose (code and markup aside). */
  spellCheck?: boolean;
  /** What a screen reader calls the text box. */
  label?: string | undefined;
  /** The notes "[[" offers to link to; without it "[[" is plain text. */
  linkOffers?: LinkOffers | undefined;
  onChange: (text: string) => void;
  onClose: () => void;
}

/** A markdown source editor as its owner drives it. */
export interface MarkdownEditor {
  /** Sets the whole document in one change that is not reported to `onChange`. */
  replace(text: string): void;
  read(): string;
  setReadOnly(readOnly: boolean): void;
  setLabel(label: string): void;
  focus(): void;
  destroy(): void;
}

const ownerReplace = Annotation.define<true>();

/** Builds the editor inside `parent` without taking the keyboard focus. */
export function createMarkdownEditor({
  parent,
  text,
  readOnly = false,
  spellCheck = false,
  label,
  linkOffers,
  onChange,
  onClose,
}: MarkdownEditorOptions): MarkdownEditor {
  const readOnlyness = new Compartment();
  const labelling = new Compartment();
  const labelled = (name: string | undefined) =>
    EditorView.contentAttributes.of(name === undefined ? {} : { "aria-label": name });
  const close = (): boolean => {
    onClose();
    return true;
  };

  const state = EditorState.create({
    doc: text,
    extensions: [
      editorTheme,
      syntaxHighlighting(highlightStyle),
      markdown({ extensions: longParagraphs }),
      history(),
      keymap.of([
        { key: "Enter", run: continueListItem },
        { key: "Mod-Enter", run: close },
        { key: "Escape", run: close },
        ...defaultKeymap,
        ...historyKeymap,
        indentWithTab,
      ]),
      readOnlyness.of(EditorState.readOnly.of(readOnly)),
      labelling.of(labelled(label)),
      indentUnit.of("  "),
      EditorState.tabSize.of(4),
      placeholder("Write your markdown here..."),
      EditorView.updateListener.of((update) => {
        if (update.transactions.some((tr) => tr.docChanged && !tr.annotation(ownerReplace))) {
          onChange(update.state.doc.toString());
        }
      }),
      EditorView.lineWrapping,
      attachImages,
      linkOffers === undefined ? [] : noteLinkCompletion(linkOffers),
      spellCheck
        ? [EditorView.contentAttributes.of({ spellcheck: "true" }), uncheckedMarkup, selectWordOnContextMenu]
        : [],
    ],
  });
  const view = new EditorView({ state, parent });

  return {
    replace(next) {
      // Its own undo step, so an undo brings back the text it replaced instead of mangling the new one.
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: next },
        annotations: [ownerReplace.of(true), isolateHistory.of("full")],
      });
    },
    read: () => view.state.doc.toString(),
    setReadOnly: (next) => view.dispatch({ effects: readOnlyness.reconfigure(EditorState.readOnly.of(next)) }),
    setLabel: (next) => view.dispatch({ effects: labelling.reconfigure(labelled(next)) }),
    focus: () => view.focus(),
    destroy: () => view.destroy(),
  };
}
