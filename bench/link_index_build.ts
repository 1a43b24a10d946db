// The link index's build time and size at 10k and 50k notes, beside the search index's in the same run: built
// from every note's text as the indexing pass does, and sized as the cache holds them (UTF-8 of the export).
import { linkedFileNames } from "../notes/note_links.ts";
import { FullTextIndex } from "../search/full_text_index.ts";
import { LinkIndex } from "../search/link_index.ts";
import type { SyntheticNote } from "./corpus.ts";
import { linkedCorpus } from "./linked_corpus.ts";
import { saveRows, type ResultRow } from "./results.ts";
import { inTurns, summarize } from "./timing.ts";

const CASES = [
  { notes: 10_000, runs: 5 },
  { notes: 50_000, runs: 3 },
];
const LINKERS = 500;
const MB = 1024 * 1024;

const idOf = (note: SyntheticNote): string => `${note.date}|${note.title}`;

function buildLinks(notes: readonly SyntheticNote[]): LinkIndex {
  const links = new LinkIndex();
  for (const note of notes) links.set(idOf(note), linkedFileNames(note.body));
  return links;
}

function buildSearch(notes: readonly SyntheticNote[]): FullTextIndex {
  const index = FullTextIndex.empty();
  for (const [position, note] of notes.entries()) index.put({ id: idOf(note), ...note, ts: position });
  return index;
}

const bytes = (value: unknown): number => Buffer.byteLength(JSON.stringify(value), "utf8");
const once = (value: number) => ({ median: value, p95: value });

const rows: ResultRow[] = [];
for (const { notes: count, runs } of CASES) {
  const { notes } = linkedCorpus(count, LINKERS);
  const scale = `${count / 1000}k`;
  let links = new LinkIndex();
  let search = FullTextIndex.empty();
  const [linkTimes = [], searchTimes = []] = await inTurns(runs, [
    () => (links = buildLinks(notes)),
    () => (search = buildSearch(notes)),
  ]);
  const linkCount = links.toJSON().reduce((sum, [, targets]) => sum + targets.length, 0);
  const linkBytes = bytes(links);
  const searchBytes = bytes(search.toJSON());
  rows.push(
    {
      id: `link-index-build-${scale}`,
      figure: `link index build, ${scale} notes (${links.toJSON().length.toLocaleString("en")} linking, ${linkCount.toLocaleString("en")} links)`,
      unit: "ms",
      ours: summarize(linkTimes),
      reference: { name: "search index build, same notes", value: summarize(searchTimes) },
      target: { text: "—", met: true },
      note: "finding each note's links in its text and indexing them, as the indexing pass does for each note read",
    },
    {
      id: `link-index-size-${scale}`,
      figure: `link index size in the cache, ${scale} notes`,
      unit: "MB",
      ours: once(linkBytes / MB),
      reference: { name: "search index export", value: once(searchBytes / MB) },
      target: { text: "—", met: true },
      note: `UTF-8 bytes / 2^20; the cache record holds both (${((linkBytes + searchBytes) / MB).toFixed(1)} MB)`,
    },
  );
  console.log(
    `links at ${count}: build ${summarize(linkTimes).median.toFixed(0)} ms (search ${summarize(searchTimes).median.toFixed(0)} ms), ` +
      `${(linkBytes / MB).toFixed(2)} MB (search ${(searchBytes / MB).toFixed(1)} MB)`,
  );
}
await saveRows("link_index_build", rows);
