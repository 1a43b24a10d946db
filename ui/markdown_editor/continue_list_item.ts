import { EditorSelection, type StateCommand } from "@codemirror/state";

const TASK_ITEM = /^(\s*)([-*+])\s+\[[ x]\]\s+(.*)$/;
const BULLET_ITEM = /^(\s*)([-*+])\s+(.*)$/;
const NUMBERED_ITEM = /^(\s*)(\d+)\.\s+(.*)$/;

function nextItem(text: string): { indent: string; marker: string; rest: string } | null {
  const task = TASK_ITEM.exec(text);
  if (task) return { indent: task[1] ?? "", marker: `${task[2] ?? ""} [ ] `, rest: task[3] ?? "" };
  const bullet = BULLET_ITEM.exec(text);
  if (bullet) return { indent: bullet[1] ?? "", marker: `${bullet[2] ?? ""} `, rest: bullet[3] ?? "" };
  const numbered = NUMBERED_ITEM.exec(text);
  // BigInt: a long run of digits must still count up exactly.
  if (numbered)
    return { indent: numbered[1] ?? "", marker: `${BigInt(numbered[2] ?? "0") + 1n}. `, rest: numbered[3] ?? "" };
  return null;
}

/** Enter on a task, bullet or numbered line: start the next item at the selection's start, or clear an item with nothing after its marker. */
export const continueListItem: StateCommand = ({ state, dispatch }) => {
  const at = state.selection.main.from;
  const line = state.doc.lineAt(at);
  const item = nextItem(line.text);
  if (!item) return false;

  if (item.rest.trim() === "") {
    dispatch(
      state.update({
        changes: { from: line.from, to: line.to },
        selection: EditorSelection.cursor(line.from),
        scrollIntoView: true,
        userEvent: "input",
      }),
    );
    return true;
  }

  const insert = `\n${item.indent}${item.marker}`;
  dispatch(
    state.update({
      changes: { from: at, insert },
      selection: EditorSelection.cursor(at + insert.length),
      scrollIntoView: true,
      userEvent: "input",
    }),
  );
  return true;
};
