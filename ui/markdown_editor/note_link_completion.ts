import {
  acceptCompletion,
  autocompletion,
  completionStatus,
  type CompletionContext,
  type CompletionResult,
} from "@codemirror/autocomplete";
import { syntaxTree } from "@codemirror/language";
import { Prec, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import type { LinkOffer } from "../../notes/link_offers.ts";

/** The notes a query typed after "[[" may link to, in the order they are offered. */
export type LinkOffers = (query: string) => readonly LinkOffer[];

// "[[" and the query typed after it, up to the caret, within one line.
const TYPED_LINK = /\[\[[^[\]\n]*$/;

/** Offers the folder's notes after "[["; choosing one writes a markdown link to it in place of what was typed. */
export function noteLinkCompletion(offers: LinkOffers): Extension {
  return [
    autocompletion({ override: [(context) => linkCompletions(context, offers)], icons: false }),
    Prec.highest(keymap.of([{ key: "Tab", run: acceptCompletion }])),
    // The window's Escape would close the editor too: the open list takes this one alone.
    Prec.highest(
      EditorView.domEventHandlers({
        keydown(event, view) {
          if (event.key === "Escape" && completionStatus(view.state) === "active") event.stopPropagation();
          return false;
        },
      }),
    ),
  ];
}

function linkCompletions(context: CompletionContext, offers: LinkOffers): CompletionResult | null {
  // A read-only note takes no link; Ctrl-Space would open the list there all the same.
  if (context.state.readOnly) return null;
  const typed = context.matchBefore(TYPED_LINK);
  if (typed === null || inCode(context.state, typed.from)) return null;
  const offered = offers(typed.text.slice(2));
  if (offered.length === 0) return null;
  return {
    from: typed.from,
    // The offers come matched and ordered; without `validFor` each keystroke asks again.
    filter: false,
    options: offered.map((offer) => ({ label: offer.title, detail: offer.date, apply: offer.markdown })),
  };
}

// Code shows "[[" as it is.
function inCode(state: EditorState, at: number): boolean {
  for (let node = syntaxTree(state).resolveInner(at, 1); node.parent !== null; node = node.parent) {
    if (/Code/.test(node.name)) return true;
  }
  return false;
}
