// The one synthetic corpus every benchmark measures: same seed, same notes, in Node and in a page.

const SEED = 20240501;
const VOCABULARY_SIZE = 20_000;
const FIRST_DAY = Date.UTC(2021, 0, 1);
const DAYS = 5 * 365;

/** One synthetic note: its file name's parts and its markdown text. */
export interface SyntheticNote {
  date: string;
  title: string;
  body: string;
}

// Deterministic pseudo-random numbers (mulberry32).
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Function words head the ranking; the words people search for sit further down, as in real notes.
const FUNCTION_WORDS = [
  "the",
  "and",
  "to",
  "of",
  "a",
  "in",
  "for",
  "is",
  "on",
  "that",
  "with",
  "it",
  "as",
  "at",
  "be",
  "this",
  "have",
  "from",
  "or",
  "by",
  "we",
  "not",
  "but",
  "all",
  "can",
  "will",
  "an",
  "if",
  "so",
  "do",
  "about",
  "up",
  "out",
  "then",
  "next",
];
const TOPIC_WORDS = [
  "notes",
  "plan",
  "team",
  "week",
  "project",
  "review",
  "meeting",
  "weekly",
  "task",
  "todo",
  "idea",
  "draft",
  "call",
  "email",
  "budget",
  "design",
  "monday",
  "month",
  "memo",
  "member",
  "message",
  "method",
  "milestone",
  "meet",
  "meetings",
  "planning",
  "plans",
  "release",
  "customer",
  "follow",
  "agenda",
  "decision",
  "question",
  "report",
  "roadmap",
  "sprint",
  "retro",
  "deadline",
  "launch",
  "metric",
];
const FIRST_TOPIC_RANK = 40;
const TOPIC_RANK_STEP = 45;
const TITLE_HEADS = [
  "Meeting with",
  "Weekly plan",
  "Notes on",
  "Call with",
  "Review of",
  "Ideas for",
  "Draft",
  "Retro",
  "Reading",
];
const SYLLABLES = [..."bcdfghklmnprstvwz"].flatMap((consonant) => [..."aeiou"].map((vowel) => consonant + vowel));

function makeVocabulary(next: () => number): string[] {
  const words = new Set([...FUNCTION_WORDS, ...TOPIC_WORDS]);
  const made: string[] = [];
  while (words.size < VOCABULARY_SIZE) {
    const length = 1 + Math.floor(next() * 4);
    const word = Array.from({ length }, () => SYLLABLES[Math.floor(next() * SYLLABLES.length)]).join("");
    if (words.has(word)) continue;
    words.add(word);
    made.push(word);
  }
  const ranked = [...FUNCTION_WORDS, ...made];
  for (const [i, word] of TOPIC_WORDS.entries()) ranked.splice(FIRST_TOPIC_RANK + i * TOPIC_RANK_STEP, 0, word);
  return ranked;
}

// Cumulative Zipf weights (exponent 1) over the vocabulary's ranks.
function zipfTable(size: number): Float64Array {
  const cumulative = new Float64Array(size);
  let sum = 0;
  for (let rank = 0; rank < size; rank++) cumulative[rank] = sum += 1 / (rank + 1);
  for (let rank = 0; rank < size; rank++) cumulative[rank] = (cumulative[rank] ?? 0) / sum;
  return cumulative;
}

function rankOf(cumulative: Float64Array, draw: number): number {
  let low = 0;
  let high = cumulative.length - 1;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((cumulative[middle] ?? 1) < draw) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** `count` notes from the fixed seed: titles unique per day, 50–400 words of markdown, dates over five years. */
export function syntheticNotes(count: number): SyntheticNote[] {
  const next = random(SEED);
  const vocabulary = makeVocabulary(next);
  const cumulative = zipfTable(vocabulary.length);
  const word = (): string => vocabulary[rankOf(cumulative, next())] ?? "";
  const capitalised = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);
  const sentence = (length: number): string => capitalised(Array.from({ length }, word).join(" ")) + ".";
  const used = new Set<string>();
  const notes: SyntheticNote[] = [];
  while (notes.length < count) {
    const date = new Date(FIRST_DAY + Math.floor(next() * DAYS) * 86_400_000).toISOString().slice(0, 10);
    const head = TITLE_HEADS[Math.floor(next() * TITLE_HEADS.length)] ?? "";
    const title = `${head} ${Array.from({ length: 1 + Math.floor(next() * 3) }, word).join(" ")}`;
    if (used.has(`${date} ${title}`)) continue;
    used.add(`${date} ${title}`);
    let remaining = 50 + Math.floor(next() * 351);
    const blocks: string[] = [];
    while (remaining > 0) {
      const length = Math.min(remaining, 4 + Math.floor(next() * 14));
      remaining -= length;
      const kind = next();
      if (kind < 0.25) blocks.push(`- ${sentence(length)}`);
      else if (kind < 0.35) blocks.push(`- [ ] ${sentence(length)}`);
      else if (kind < 0.42) blocks.push(`## ${sentence(length)}`);
      else blocks.push(`${sentence(length)} **${word()}**`);
    }
    notes.push({ date, title, body: `# ${title}\n\n${blocks.join("\n\n")}\n` });
  }
  return notes;
}
