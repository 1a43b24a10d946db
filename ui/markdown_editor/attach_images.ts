import { StateEffect, StateField, type Extension } from "@codemirror/state";
import { EditorView, showPanel } from "@codemirror/view";
import { attachImage, type Arrival } from "../../state/index.ts";

const say = StateEffect.define<string | null>();
const hold = StateEffect.define<{ id: number; at: number }>();
const letGo = StateEffect.define<number>();

// Why the last pictures were not attached, shown under the text until the next edit.
const message = StateField.define<string | null>({
  create: () => null,
  update(value, transaction) {
    for (const effect of transaction.effects) if (effect.is(say)) return effect.value;
    return transaction.docChanged ? null : value;
  },
  provide: (field) =>
    showPanel.from(field, (text) =>
      text === null
        ? null
        : () => {
            const dom = document.createElement("div");
            dom.className = "cm-attach-message";
            dom.setAttribute("role", "status");
            dom.textContent = text;
            return { dom, top: false };
          },
    ),
});

// Where each attachment under way goes in, kept in step with the edits made while its files are written.
const places = StateField.define<ReadonlyMap<number, number>>({
  create: () => new Map(),
  update(value, transaction) {
    const next = new Map([...value].map(([id, at]) => [id, transaction.changes.mapPos(at, -1)]));
    for (const effect of transaction.effects) {
      if (effect.is(hold)) next.set(effect.value.id, effect.value.at);
      if (effect.is(letGo)) next.delete(effect.value);
    }
    return next;
  },
});

let nextId = 0;

async function attachAt(view: EditorView, files: File[], at: number, arrival: Arrival): Promise<void> {
  const id = nextId++;
  view.dispatch({ effects: hold.of({ id, at }) });
  const inserted: string[] = [];
  let refusal: string | null = null;
  for (const file of files) {
    const attached = await attachImage(file, arrival);
    if ("markdown" in attached) inserted.push(attached.markdown);
    else refusal = attached.refusal;
  }
  // An editor closed meanwhile takes nothing; the pictures stay in the folder.
  const place = view.state.field(places, false)?.get(id);
  if (place === undefined) return;
  const insert = inserted.join("\n");
  view.dispatch({
    changes: { from: place, insert },
    selection: { anchor: place + insert.length },
    effects: [letGo.of(id), say.of(refusal)],
    userEvent: arrival === "pasted" ? "input.paste" : "input.drop",
  });
}

function filesOf(data: DataTransfer | null): File[] {
  return [...(data?.files ?? [])];
}

function receive(view: EditorView, event: Event, files: File[], at: () => number, arrival: Arrival): boolean {
  if (files.length === 0) return false;
  event.preventDefault();
  if (view.state.readOnly) view.dispatch({ effects: say.of("Not attached: this note cannot be changed") });
  else void attachAt(view, files, at(), arrival);
  return true;
}

/** Pictures pasted or dropped into the editor are written into the folder's attachments and shown from there. */
export const attachImages: Extension = [
  message,
  places,
  EditorView.domEventHandlers({
    // What comes with a text of its own (cells of a spreadsheet carry a picture of them too) pastes as that text.
    paste: (event, view) =>
      event.clipboardData?.getData("text/plain")
        ? false
        : receive(view, event, filesOf(event.clipboardData), () => view.state.selection.main.head, "pasted"),
    drop: (event, view) =>
      receive(
        view,
        event,
        filesOf(event.dataTransfer),
        () => view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? view.state.selection.main.head,
        "dropped",
      ),
  }),
  EditorView.baseTheme({
    // CodeMirror's own panel colours would ignore the app's theme.
    "&light .cm-panels, &dark .cm-panels": { backgroundColor: "var(--bg-secondary)", color: "inherit" },
    "&light .cm-panels-bottom, &dark .cm-panels-bottom": { borderTop: "none" },
    ".cm-attach-message": {
      padding: "0.25rem 0.5rem",
      fontSize: "0.85em",
      color: "var(--text-secondary)",
      borderTop: "1px solid var(--border)",
    },
  }),
];
