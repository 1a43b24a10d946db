import { mkdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { syntheticNotes } from "../corpus.ts";

const FIRST_MTIME_S = 1_609_459_200;
const BATCH = 200;

/** Writes `count` synthetic notes as `YYYY-MM-DD Title.md` files into a new folder, each with its own mtime. */
export async function writeNoteFolder(folder: string, count: number): Promise<void> {
  await mkdir(folder, { recursive: true });
  const notes = syntheticNotes(count);
  for (let start = 0; start < notes.length; start += BATCH) {
    await Promise.all(
      notes.slice(start, start + BATCH).map(async ({ date, title, body }, offset) => {
        const path = join(folder, `${date} ${title}.md`);
        const mtime = FIRST_MTIME_S + (start + offset) * 60;
        await writeFile(path, body);
        await utimes(path, mtime, mtime);
      }),
    );
  }
}
