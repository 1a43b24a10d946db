import { describe, expect, it } from "vitest";
import { firstStart, openMainLayout, PICKER_SCRIPT, writeOutside, type Note } from "./notes_folder.ts";
import { cachedIndexFiles, packedFilesInStep, putStalePackedFiles } from "./search_cache.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    /** The names of the files read through `Blob.arrayBuffer()` (how the web backend reads one), in call order. */
    readNames: string[];
  }
}

const NOTES: Note[] = [
  { name: "2024-05-01 Walrus.md", text: "a walrus on the ice" },
  { name: "2024-05-02 Heron.md", text: "a heron in the reeds" },
  { name: "2024-05-03 Otter.md", text: "an otter in the river" },
];

const READS_SCRIPT = `
  window.readNames = [];
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function () {
    window.readNames.push(this.name);
    return arrayBuffer.call(this);
  };
`;

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, READS_SCRIPT] });
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const listTitles = () =>
  web.page.locator(".snippet-list .snippet-title").evaluateAll((nodes) => nodes.map((node) => node.textContent));
const hits = async (query: string) => {
  await web.page.locator(".search-box input").fill(query);
  return listTitles();
};

describe("a reopen whose packed file records are out of step", () => {
  it("shows the whole list and finds every note, reading only the changed one, and packs the records again", async () => {
    await firstStart(web.page, web.server.origin, NOTES);
    await openMainLayout(web.page, web.server.origin);
    await poll(() => cachedIndexFiles(web.page)).toBe(NOTES.length);
    await poll(() => packedFilesInStep(web.page)).toBe(true);

    // A copy left behind by writes it never saw, claiming no files at all; one note changes meanwhile.
    await putStalePackedFiles(web.page);
    await writeOutside(web.page, "2024-05-02 Heron.md", "a heron and a kingfisher");
    await web.page.reload();
    await web.page.locator(".app-container").waitFor();
    expect(await listTitles()).toEqual(["Otter", "Heron", "Walrus"]);
    await poll(() => hits("kingfisher")).toEqual(["Heron"]);
    expect(await hits("walrus")).toEqual(["Walrus"]);
    expect(await hits("otter")).toEqual(["Otter"]);
    // The feed reads each card once; the pass reads again only the note changed on disk.
    const reads = await web.page.evaluate(() => window.readNames.filter((name) => name.endsWith(".md")).sort());
    expect(reads).toEqual([
      "2024-05-01 Walrus.md",
      "2024-05-02 Heron.md",
      "2024-05-02 Heron.md",
      "2024-05-03 Otter.md",
    ]);
    await poll(() => packedFilesInStep(web.page)).toBe(true);
  });
});
