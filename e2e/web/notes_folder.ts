import type { Page } from "playwright-core";

declare global {
  interface Window {
    /** The folder the stand-in picker answers with, or null for one that is removed once picked. */
    pickerFolder: string | null;
    /** While set, the picker waits for `releasePicker`. */
    holdPicker: boolean;
    releasePicker?: () => void;
  }
}

/** One note of the seeded folder; written in array order, so a later note of a day is the newer one. */
export interface Note {
  name: string;
  text: string;
}

/** Stands in for the browser's folder picker with a folder of the origin-private file system; add it before any page script. */
export const PICKER_SCRIPT = `
  window.pickerFolder = "notes";
  window.holdPicker = false;
  window.showDirectoryPicker = async () => {
    // Held before any wait of its own, so the picker is waiting as soon as it was asked.
    if (window.holdPicker) await new Promise((resolve) => (window.releasePicker = resolve));
    const root = await navigator.storage.getDirectory();
    if (window.pickerFolder !== null) return root.getDirectoryHandle(window.pickerFolder, { create: true });
    const gone = await root.getDirectoryHandle("gone", { create: true });
    await root.removeEntry("gone");
    return gone;
  };
`;

/** A first start: no settings, no caches, and the "notes" folder holding exactly `notes`; the application page is not yet open. */
export async function firstStart(page: Page, origin: string, notes: Note[]): Promise<void> {
  await page.goto(`${origin}/`);
  await page.evaluate(async (notes) => {
    localStorage.clear();
    for (const name of ["velumark-handles", "velumark-search"]) {
      await new Promise((resolve) => {
        const request = indexedDB.deleteDatabase(name);
        request.onsuccess = request.onerror = request.onblocked = resolve;
      });
    }
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, { recursive: true });
    const folder = await root.getDirectoryHandle("notes", { create: true });
    for (const note of notes) {
      const stream = await (await folder.getFileHandle(note.name, { create: true })).createWritable();
      await stream.write(note.text);
      await stream.close();
      // Distinct modification times, so the order within a day is certain.
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  }, notes);
}

/** Opens the application page and picks `folder` in the welcome dialog. */
export async function openMainLayout(page: Page, origin: string, folder = "notes"): Promise<void> {
  await page.goto(`${origin}/app/`);
  await page.evaluate((folder) => (window.pickerFolder = folder), folder);
  await page.getByRole("button", { name: "Select Folder" }).click();
  await page.locator(".app-container").waitFor();
}

/** Writes (or replaces) one note of the "notes" folder from inside the page, as another program would. */
export function writeOutside(page: Page, name: string, text: string): Promise<void> {
  return page.evaluate(
    async ([name, text]) => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      const stream = await (await folder.getFileHandle(name, { create: true })).createWritable();
      await stream.write(text);
      await stream.close();
    },
    [name, text] as const,
  );
}

/** The file names of the "notes" folder, sorted. */
export function folderNames(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
    const names: string[] = [];
    for await (const name of folder.keys()) names.push(name);
    return names.sort();
  });
}

/** The text of one note of the "notes" folder. */
export function readNote(page: Page, name: string): Promise<string> {
  return page.evaluate(async (name) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
    return (await (await folder.getFileHandle(name)).getFile()).text();
  }, name);
}

/**
 * The titles of the "notes" folder in display order as its files stand: the latest day first and,
 * within a day, the most recently modified first. Read from the files, since a loaded machine can
 * give two notes written milliseconds apart the same modification time.
 */
export function displayOrderOnDisk(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
    const notes: { date: string; title: string; modified: number }[] = [];
    for await (const [name, handle] of folder.entries()) {
      const parsed = /^(\d{4}-\d{2}-\d{2})\s+(.+)\.md$/.exec(name);
      if (handle.kind !== "file" || !parsed) continue;
      notes.push({
        date: parsed[1] ?? "",
        title: parsed[2] ?? "",
        modified: (await (handle as FileSystemFileHandle).getFile()).lastModified,
      });
    }
    return notes
      .sort((a, b) => (a.date === b.date ? b.modified - a.modified : b.date.localeCompare(a.date)))
      .map((note) => note.title);
  });
}

/** Writes each file at its path below the origin-private root ("notes/evil.svg"), making the folders on the way. */
export async function writeRootFiles(page: Page, files: { path: string; bytes: Buffer }[]): Promise<void> {
  await page.evaluate(
    async (files) => {
      const root = await navigator.storage.getDirectory();
      for (const { path, base64 } of files) {
        const names = path.split("/");
        let folder = root;
        for (const name of names.slice(0, -1)) folder = await folder.getDirectoryHandle(name, { create: true });
        const stream = await (await folder.getFileHandle(names.at(-1) ?? "", { create: true })).createWritable();
        await stream.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        await stream.close();
      }
    },
    files.map((file) => ({ path: file.path, base64: file.bytes.toString("base64") })),
  );
}
