/** One note as the host lists it; `mtime` null where it may not tell the time. */
export interface HostListedNote {
  name: string;
  mtime: number | null;
  version: string;
}

/** The `fs.list_notes` reply the host would send for `notes` (see host/fs/note_listing.hpp). */
export function encodeNoteListing(notes: readonly HostListedNote[]): ArrayBuffer {
  const text = new TextEncoder().encode(notes.map((note) => note.name + note.version).join(""));
  const buffer = new ArrayBuffer(8 + notes.length * 16 + text.byteLength);
  const view = new DataView(buffer);
  view.setUint32(0, notes.length, true);
  view.setUint32(4, text.byteLength, true);
  notes.forEach((note, index) => {
    view.setFloat64(8 + index * 8, note.mtime ?? Number.NaN, true);
    view.setUint32(8 + notes.length * 8 + index * 8, note.name.length, true);
    view.setUint32(8 + notes.length * 8 + index * 8 + 4, note.version.length, true);
  });
  new Uint8Array(buffer, 8 + notes.length * 16).set(text);
  return buffer;
}
