import { syntaxTree } from "@codemirror/language";
import { RangeSetBuilder } from "@codemirror/state";
import { Decoration, type DecorationSet, type EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

/** The markdown nodes whose text is no prose, so a spell checker would only mark it up: code, addresses and HTML. */
const NOT_PROSE = new Set([
  "InlineCode",
  "FencedCode",
  "CodeBlock",
  "URL",
  "Autolink",
  "HTMLTag",
  "HTMLBlock",
  "Comment",
  "CommentBlock",
]);

const unchecked = Decoration.mark({ attributes: { spellcheck: "false" } });

function uncheckedRanges(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  let end = 0;
  for (const { from, to } of view.visibleRanges) {
    syntaxTree(view.state).iterate({
      from,
      to,
      enter: (node) => {
        if (!NOT_PROSE.has(node.name)) return true;
        // A node reaching into the next visible range is met there again.
        if (node.from >= end && node.to > node.from) {
          builder.add(node.from, node.to, unchecked);
          end = node.to;
        }
        return false;
      },
    });
  }
  return builder.finish();
}

/** Keeps the web view's spell checker out of code spans, code blocks, addresses and HTML in the visible text. */
export const uncheckedMarkup = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;

    constructor(view: EditorView) {
      this.decorations = uncheckedRanges(view);
    }

    update(update: ViewUpdate): void {
      if (update.docChanged || update.viewportChanged || syntaxTree(update.startState) !== syntaxTree(update.state)) {
        this.decorations = uncheckedRanges(update.view);
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
