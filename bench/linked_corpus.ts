// The synthetic corpus with links between its notes, as the link index and a rename see them.
import { syntheticNotes, type SyntheticNote } from "./corpus.ts";

/** The corpus, a note many others link to, and those others. */
export interface LinkedCorpus {
  notes: SyntheticNote[];
  target: SyntheticNote;
  linking: SyntheticNote[];
}

// Every third note links to two others, one address encoded and one in angle brackets, as people write them.
const LINKING_EVERY = 3;

/** A note's file name. */
export function fileNameOf(note: SyntheticNote): string {
  return `${note.date} ${note.title}.md`;
}

/** `count` notes of the corpus with links among them, and `linkers` of them (spread over it) linking to one note. */
export function linkedCorpus(count: number, linkers: number): LinkedCorpus {
  const notes = syntheticNotes(count);
  const named = (position: number): string => fileNameOf(notes[position % count] as SyntheticNote);
  const linked = notes.map((note, i) =>
    i % LINKING_EVERY === 0
      ? {
          ...note,
          body: `${note.body}\nRelated: [one](${encodeURIComponent(named(i * 7919 + 13))}) and [two](<${named(i * 104_729 + 7)}>).\n`,
        }
      : note,
  );
  // A title no other note has on any day, so the rename's note is found by it.
  const target = { ...(linked[1] as SyntheticNote), title: "Link target" };
  linked[1] = target;
  const step = Math.floor(count / linkers);
  const linking: SyntheticNote[] = [];
  for (let i = 0; i < linkers; i++) {
    const at = 2 + i * step;
    const note = linked[at] as SyntheticNote;
    const form = i % 2 === 0 ? encodeURIComponent(fileNameOf(target)) : `<./${fileNameOf(target)}#top>`;
    linked[at] = { ...note, body: `${note.body}\nSee [the target](${form}).\n` };
    linking.push(linked[at] as SyntheticNote);
  }
  return { notes: linked, target, linking };
}
