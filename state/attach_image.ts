import { get } from "svelte/store";
import { IMAGE_SIZE_LIMIT } from "../notes/image_size_limit.ts";
import { imageType } from "../notes/image_type.ts";
import { currentStorage } from "../notes/storage.ts";
import { ATTACHMENTS } from "../notes/storage_backend.ts";
import { failureText } from "./failure_text.ts";
import { currentFolder } from "./stores.ts";

/** How a picture came into the editor: a dropped file keeps its own name, a pasted one is named for when it came. */
export type Arrival = "pasted" | "dropped";

/** What to insert into the note, or why nothing is. */
export type Attached = { markdown: string } | { refusal: string };

const EXTENSIONS: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/avif": "avif",
  "image/bmp": "bmp",
  "image/x-icon": "ico",
  "image/svg+xml": "svg",
};

// Enough for every picture of one second, and a bound for a backend that never takes a name.
const MOST_CANDIDATES = 1000;

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** The name of a picture that came at `when` (local time) and holds `type`: "2027-01-03 14-05-09.png". */
export function arrivalName(when: Date, type: string): string {
  const date = `${when.getFullYear()}-${twoDigits(when.getMonth() + 1)}-${twoDigits(when.getDate())}`;
  const time = [when.getHours(), when.getMinutes(), when.getSeconds()].map(twoDigits).join("-");
  return `${date} ${time}.${EXTENSIONS[type] ?? "img"}`;
}

/** `name` itself, then "name 2", "name 3" and on, numbered before the extension. */
export function candidateName(name: string, index: number): string {
  if (index === 1) return name;
  const dot = name.lastIndexOf(".");
  // A leading dot starts no extension.
  return dot > 0 ? `${name.slice(0, dot)} ${index}${name.slice(dot)}` : `${name} ${index}`;
}

/** The markdown that shows the attachment `name`, its address escaped where a URL or markdown's link syntax needs it. */
export function attachmentMarkdown(name: string): string {
  const address = encodeURIComponent(name).replace(/[()]/gu, (bracket) => (bracket === "(" ? "%28" : "%29"));
  return `![](${ATTACHMENTS}/${address})`;
}

// A dropped file's own name, unless it is none a file of the folder could have (empty, hidden, or a path).
function ownName(name: string): string | null {
  return name === "" || name.startsWith(".") || /[/\\\0]/u.test(name) ? null : name;
}

/** Writes the picture into the open folder's attachments, under a name no file there has yet. */
export async function attachImage(file: File, arrival: Arrival, when = new Date()): Promise<Attached> {
  const folder = get(currentFolder);
  if (folder === null) return { refusal: "Not saved: no folder is open" };
  const label = file.name === "" ? "The item" : file.name;
  if (file.size > IMAGE_SIZE_LIMIT) return { refusal: `Not attached: ${label} is larger than 20 MB` };
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const type = imageType(bytes);
    if (type === null) return { refusal: `Not attached: ${label} is not an image` };
    const first = (arrival === "dropped" ? ownName(file.name) : null) ?? arrivalName(when, type);
    for (let index = 1; index <= MOST_CANDIDATES; index++) {
      const name = candidateName(first, index);
      if (await currentStorage().createAttachment(folder, name, bytes)) return { markdown: attachmentMarkdown(name) };
    }
    return { refusal: `Not saved: every name like ${first} is taken` };
  } catch (error) {
    return { refusal: `Not saved: ${failureText(error)}` };
  }
}
