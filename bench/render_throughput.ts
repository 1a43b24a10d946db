// A card's rendering: throughput of renderBody over the synthetic corpus, and its time on 100 KB pathological notes,
// each beside marked (the cards' parser before markdown-it) in the same run. In Node over jsdom, whose DOM is
// slower than a browser's: the markdown-only rows are the parsers' own speed.
//
// Standalone, from the repository root:
//   node -e 'import("vite").then((vite) => vite.build({ configFile: false, logLevel: "warn", build: { ssr: "bench/render_throughput.ts", outDir: "build/bench/render", target: "node20" } }))'
//   node build/bench/render/render_throughput.js
import { JSDOM } from "jsdom";
import { Marked } from "marked";
import { syntheticNotes } from "./corpus.ts";
import { summarize, timed } from "./timing.ts";

// More notes than the renderer keeps rendered (1000), so every render of a pass is a fresh one.
const NOTES = 3000;
const ROUNDS = 5;
const WORST_RUNS = 3;
const MB = 1024 * 1024;
const CARD_CHARACTERS = 100_000;
const PATHOLOGICAL = [
  { name: "100 KB of __a", text: "__a".repeat(33_334).slice(0, CARD_CHARACTERS) },
  { name: "48 KB of *a_", text: "*a_".repeat(16_384) },
  { name: "a quote 100,000 deep", text: ">".repeat(100_000) },
];

// The page the renderer expects; its sanitizer binds to this window when it loads, hence the later imports.
const page = new JSDOM("<!doctype html>", { url: "http://localhost/app/" }).window;
Object.assign(globalThis, {
  window: page,
  document: page.document,
  location: page.location,
  NodeFilter: page.NodeFilter,
});
const { renderBody } = await import("../ui/render_body.ts");
const { cardMarkdown } = await import("../ui/card_markdown.ts");
const { sanitizeCardHtml } = await import("../ui/card_sanitizer.ts");

const ours = cardMarkdown({ breaks: true });
const marked = new Marked({ gfm: true, breaks: true, async: false });
const markedHtml = (text: string): string => marked.parse(text, { async: false });

// The card as it was built on marked: the same sanitizer and inert template, no marks for an empty query.
function markedCard(text: string): string {
  const body = document.createElement("template");
  body.innerHTML = sanitizeCardHtml(markedHtml(text));
  return body.innerHTML;
}

// jsdom's node iterators (the sanitizer's) hold their documents by WeakRef, which lets go only once the event loop
// turns: a pass renders its notes in chunks and yields between them, outside the timing.
const CHUNK = 100;
const nextTurn = (): Promise<void> => new Promise((resolve) => setImmediate(resolve));

async function passTime(texts: readonly string[], call: (text: string) => unknown): Promise<number> {
  let total = 0;
  for (let first = 0; first < texts.length; first += CHUNK) {
    total += await timed(() => texts.slice(first, first + CHUNK).forEach((text) => call(text)));
    await nextTurn();
  }
  return total;
}

// MB/s of each call over the texts, the median of its rounds; the calls take turns, so both see the same load.
async function throughputs(texts: readonly string[], calls: readonly ((text: string) => unknown)[]): Promise<number[]> {
  const megabytes = texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0) / MB;
  const times = calls.map((): number[] => []);
  for (let round = 0; round < ROUNDS; round++) {
    for (const [i, call] of calls.entries()) times[i]?.push(await passTime(texts, call));
  }
  return times.map((each) => megabytes / (summarize(each).median / 1000));
}

// The median over fresh texts (a run number ahead of each, within the 100,000 characters a card renders), so no
// run finds the last one's rendering kept.
async function worstCase(text: string, render: (text: string) => unknown, runs: number): Promise<string> {
  const times: number[] = [];
  try {
    for (let run = 0; run < runs; run++) {
      times.push(await timed(() => render(`${run}\n\n${text}`.slice(0, CARD_CHARACTERS))));
      await nextTurn();
    }
  } catch (error) {
    return `throws (${error instanceof Error ? error.name : "error"})`;
  }
  return summarize(times).median.toFixed(0);
}

const texts = syntheticNotes(NOTES).map(({ body }) => body);
const [markdownOurs = NaN, markdownMarked = NaN] = await throughputs(texts, [(text) => ours.render(text), markedHtml]);
const [cardOurs = NaN, cardMarked = NaN] = await throughputs(texts, [(text) => renderBody(text, ""), markedCard]);
const rows: [string, string, string][] = [
  [`${NOTES} notes, markdown only (MB/s)`, markdownOurs.toFixed(1), markdownMarked.toFixed(1)],
  [`${NOTES} notes, whole card (MB/s)`, cardOurs.toFixed(1), cardMarked.toFixed(1)],
];
// marked takes seconds to minutes on these: one run of it.
for (const { name, text } of PATHOLOGICAL) {
  rows.push([
    `${name}, whole card (ms)`,
    await worstCase(text, (each) => renderBody(each, ""), WORST_RUNS),
    await worstCase(text, markedCard, 1),
  ]);
}

console.log("| card rendering | markdown-it (ours) | marked |\n| --- | ---: | ---: |");
for (const [name, mine, reference] of rows) console.log(`| ${name} | ${mine} | ${reference} |`);
