import { derived, type Readable } from "svelte/store";
import { snippetFileName } from "../notes/snippet.ts";
import { snippetList } from "./stores.ts";

let named = new Set<string>();

/** The file names of the open folder's notes; it tells only when a name comes or goes, not when a note is saved. */
export const noteFileNames: Readable<ReadonlySet<string>> = derived(
  snippetList,
  (list, set) => {
    const names = new Set(list.map(snippetFileName));
    if (names.size === named.size && [...names].every((name) => named.has(name))) return;
    named = names;
    set(names);
  },
  named as ReadonlySet<string>,
);
