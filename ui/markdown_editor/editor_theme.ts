import { EditorView } from "@codemirror/view";

/** The editor's look in the palette's colours: transparent over the card, accent caret, muted placeholder, the link list. */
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
    ".cm-tooltip.cm-tooltip-autocomplete": {
      backgroundColor: "var(--bg-tertiary)",
      color: "var(--text-primary)",
      border: "1px solid var(--border)",
      boxShadow: "var(--shadow)",
    },
    ".cm-tooltip.cm-tooltip-autocomplete > ul": {
      fontFamily: "inherit",
      maxHeight: "12em",
    },
    ".cm-tooltip.cm-tooltip-autocomplete > ul > li": {
      padding: "0.125rem 0.5rem",
    },
    ".cm-tooltip.cm-tooltip-autocomplete > ul > li[aria-selected]": {
      backgroundColor: "var(--accent)",
      color: "var(--text-primary)",
    },
    ".cm-completionDetail": {
      color: "var(--text-secondary)",
      marginLeft: "1em",
    },
    ".cm-tooltip-autocomplete li[aria-selected] .cm-completionDetail": {
      color: "inherit",
    },
  },
  { dark: true },
);
