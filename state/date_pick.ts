import { commitEditorDate } from "./editor_session.ts";

// What the desktop shell tells the page of its native date picker; WebKitGTK itself says nothing when it closes.
const OPENED = "velumark-date-picker-open";
const CLOSED = "velumark-date-picker-closed";

let pickerOpen = false;
let shown: string | null = null;

/**
 * The date input reported `date`. In a browser that is the day picked; the desktop's picker reports every month paged
 * through, so while it is open the date is only noted and the one it shows when it closes is the pick. Gives the
 * commit to await (its failure's message, or null), or null while nothing is picked yet.
 */
export function dateInputChanged(date: string): Promise<string | null> | null {
  if (!pickerOpen) return commitEditorDate(date);
  shown = date;
  return null;
}

/** Follows the desktop's date picker on `target`; `picked` takes the commit of its last date when it closes. */
export function followDatePicker(target: EventTarget, picked: (commit: Promise<string | null>) => void): () => void {
  const opened = () => {
    pickerOpen = true;
    shown = null;
  };
  const closed = () => {
    const date = shown;
    pickerOpen = false;
    shown = null;
    if (date !== null) picked(commitEditorDate(date));
  };
  target.addEventListener(OPENED, opened);
  target.addEventListener(CLOSED, closed);
  return () => {
    target.removeEventListener(OPENED, opened);
    target.removeEventListener(CLOSED, closed);
    pickerOpen = false;
    shown = null;
  };
}
