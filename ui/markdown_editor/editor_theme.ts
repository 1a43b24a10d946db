import { EditorView } from "@codemirror/view";

/** The editor's look in the palette's colours: transparent over the card, accent caret, muted placeholder. */
export const editorTheme = EditorView.theme(
  {
    "&": {
      backgroundColor: "transparent",
      color: "var(--text-primary)",
      height: "100%",
    },
    ".cm-content": {
      fontFamily: '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif',
      fontSize: "0.9375rem",
      lineHeight: "1.7",
      padding: "1rem 1.25rem",
      caretColor: "var(--accent)",
    },
    ".cm-scroller": {
      overflow: "auto",
    },
    ".cm-line": {
      padding: "0",
    },
    ".cm-placeholder": {
      color: "var(--text-muted)",
    },
  },
  { dark: true },
);
