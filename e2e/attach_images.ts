import { png } from "./folder_images.ts";

/** The note the pictures are attached to. */
export const ATTACH_NOTE = { date: "2027-01-02", title: "Attach here", text: "First line\n\nLast line" };

/** The picture pasted and dropped. */
export const ATTACHED_PNG = png(5, 3);

/** A pasted picture's name: the local time it came. */
export const ARRIVAL_NAME = /^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$/u;

/**
 * Page script (an async function body; args: "paste" or "drop", the file's name, its bytes in base64 and its
 * declared type): pastes the file at the editor's caret, or drops it on the end of the editor's last line, then
 * waits until the text or the editor's message changes and gives both; null when neither does.
 */
export const ATTACH_FILE = `
  const [how, name, base64, type] = args;
  const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type });
  const data = new DataTransfer();
  data.items.add(file);
  const content = document.querySelector(".floating-editor .cm-content");
  const text = () => [...content.querySelectorAll(".cm-line")].map((line) => line.textContent).join("\\n");
  const message = () => document.querySelector(".floating-editor .cm-attach-message")?.textContent ?? null;
  const before = [text(), message()];
  if (how === "paste") {
    content.focus();
    content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  } else {
    const box = [...content.querySelectorAll(".cm-line")].at(-1).getBoundingClientRect();
    const at = { clientX: box.right - 1, clientY: box.top + box.height / 2 };
    content.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true, ...at }));
  }
  const deadline = Date.now() + 20000;
  while (text() === before[0] && message() === before[1]) {
    if (Date.now() > deadline) return null;
    await new Promise((done) => setTimeout(done, 50));
  }
  return { text: text(), message: message() };
`;
