import { get } from "svelte/store";
import type { FileVersion } from "../notes/file_version.ts";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { currentFolder } from "./stores.ts";

// One clock for every note: what was asked when, so a read can tell whether a write was asked after it began.
let clock = 0;

/** The moment now on the notes' one clock. */
export function noteClock(): number {
  return clock;
}

/**
 * The owner of one note: runs its reads, saves, renames, deletes and resync steps one at a time, follows it through
 * renames, and holds the version of its file as the app last saw it. Nothing else writes the note's file.
 */
export class NoteSequence {
  /** The note's record as it now stands; a step queued before a rename acts on the renamed note. */
  snippet: Snippet;
  /** The version of the file the text in memory came from, or that the app last wrote; "" when nobody told. */
  version: FileVersion;
  /** The version whose text the search index holds, when this run indexed it. */
  indexedVersion: FileVersion | null = null;
  /** Whether the last read found a file the app may write. */
  writable = true;
  #tail: Promise<unknown> = Promise.resolve();
  #steps = 0;
  #lastWriteAsked = 0;
  #lastDiskChosen = 0;

  constructor(snippet: Snippet, version: FileVersion) {
    this.snippet = snippet;
    this.version = version;
  }

  get key(): string {
    return snippetKey(this.snippet);
  }

  /** Whether a step runs or waits. */
  get busy(): boolean {
    return this.#steps > 0;
  }

  /** Runs the step once every step asked for before it has ended. */
  run<T>(step: () => Promise<T>): Promise<T> {
    this.#steps += 1;
    const result = this.#tail.then(step).finally(() => (this.#steps -= 1));
    this.#tail = result.catch(() => undefined);
    return result;
  }

  /** The moment now, to compare later with `writtenSince`. */
  now(): number {
    return noteClock();
  }

  /** Records that a newer text of the note is being written: what a read begun before now brings is older. */
  askWrite(): number {
    clock += 1;
    this.#lastWriteAsked = clock;
    return clock;
  }

  /** Whether a write was asked after `moment`. */
  writtenSince(moment: number): boolean {
    return this.#lastWriteAsked > moment;
  }

  /** Records that the user chose the file's version over the app's text. */
  chooseDisk(): void {
    clock += 1;
    this.#lastDiskChosen = clock;
  }

  /** Whether the user chose the file's version after `moment`, so that a text asked to be written then is not. */
  diskChosenSince(moment: number): boolean {
    return this.#lastDiskChosen > moment;
  }
}

/** The notes of one open folder, each with its sequence, by snippet key. */
export class FolderNotes {
  readonly #byKey = new Map<string, NoteSequence>();
  // The versions the last listing gave, for notes that have no sequence yet.
  #listed = new Map<string, FileVersion>();
  // Where a renamed note went, so a step asked under its old key still finds it.
  readonly #renamedTo = new Map<string, NoteSequence>();
  // The keys renames in flight are moving notes to.
  readonly #renaming = new Set<string>();

  constructor(readonly folder: FolderHandle) {}

  /** The note's sequence, made on first use with the version its listing gave. */
  of(snippet: Snippet): NoteSequence {
    const key = snippetKey(snippet);
    const known = this.#byKey.get(key) ?? this.#renamedTo.get(key);
    if (known !== undefined) return known;
    const made = new NoteSequence(snippet, this.#listed.get(key) ?? "");
    this.#byKey.set(key, made);
    return made;
  }

  /** The note's sequence if it has one. */
  find(key: string): NoteSequence | undefined {
    return this.#byKey.get(key);
  }

  /** The version of the note's file as the last listing gave it. */
  listedVersion(key: string): FileVersion | undefined {
    return this.#listed.get(key);
  }

  /** Takes the versions of a new listing. */
  takeListing(versions: Map<string, FileVersion>): void {
    this.#listed = versions;
  }

  /** A note made by the app: its sequence starts from the version written. */
  made(snippet: Snippet, version: FileVersion): NoteSequence {
    const key = snippetKey(snippet);
    this.#renamedTo.delete(key);
    const sequence = new NoteSequence(snippet, version);
    this.#byKey.set(key, sequence);
    return sequence;
  }

  /** Marks the key a rename is moving a note to, until `moved` or `renameFailed`. */
  renaming(to: Snippet): void {
    this.#renaming.add(snippetKey(to));
  }

  /** Whether a rename in flight is moving a note to this key. */
  isRenameTarget(key: string): boolean {
    return this.#renaming.has(key);
  }

  renameFailed(to: Snippet): void {
    this.#renaming.delete(snippetKey(to));
  }

  /** The sequence now owns the renamed note; steps asked under the old key follow it. */
  moved(sequence: NoteSequence, renamed: Snippet, version: FileVersion): void {
    const oldKey = sequence.key;
    const newKey = snippetKey(renamed);
    this.#renaming.delete(newKey);
    this.#byKey.delete(oldKey);
    this.#renamedTo.set(oldKey, sequence);
    this.#renamedTo.delete(newKey);
    sequence.snippet = renamed;
    sequence.version = version;
    this.#byKey.set(newKey, sequence);
  }

  /** A note of this key came from elsewhere (another program made its file): it is not the one renamed away from it. */
  arrived(key: string): void {
    this.#renamedTo.delete(key);
  }

  /** Forgets a note whose file is gone; a later note of its name starts afresh. */
  forget(key: string): void {
    this.#byKey.delete(key);
    this.#renamedTo.delete(key);
    this.#listed.delete(key);
  }
}

let open: FolderNotes | null = null;

/** The notes of the open folder; a folder no longer open gets notes of its own that nothing keeps. */
export function notesOf(folder: FolderHandle): FolderNotes {
  if (open?.folder === folder) return open;
  const made = new FolderNotes(folder);
  if (get(currentFolder) === folder) open = made;
  return made;
}

/** Starts the notes of a newly shown folder from its listing. */
export function startNotes(folder: FolderHandle, versions: Map<string, FileVersion>): void {
  open = new FolderNotes(folder);
  open.takeListing(versions);
}
