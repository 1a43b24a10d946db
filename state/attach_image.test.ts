import { readdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { folderImagePath } from "../notes/folder_image_path.ts";
import { arrivalName, attachmentMarkdown, candidateName, type Arrival, type Attached } from "./attach_image.ts";
import { startRun, type StateRun } from "./state_test_support.ts";

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]);

describe("names of attached pictures", () => {
  it("names a picture for the local time it came, with the extension of its type", () => {
    const cases: [Date, string, string][] = [
      [new Date(2027, 0, 3, 14, 5, 9), "image/png", "2027-01-03 14-05-09.png"],
      [new Date(2027, 11, 31, 0, 0, 0), "image/jpeg", "2027-12-31 00-00-00.jpg"],
      [new Date(2027, 5, 1, 23, 59, 59), "image/svg+xml", "2027-06-01 23-59-59.svg"],
      [new Date(2027, 5, 1, 9, 8, 7), "image/x-icon", "2027-06-01 09-08-07.ico"],
    ];
    for (const [when, type, name] of cases) expect(arrivalName(when, type)).toBe(name);
  });

  it("numbers a taken name before its extension", () => {
    const cases: [string, number, string][] = [
      ["2027-01-03 14-05-09.png", 1, "2027-01-03 14-05-09.png"],
      ["2027-01-03 14-05-09.png", 2, "2027-01-03 14-05-09 2.png"],
      ["photo.final.jpg", 3, "photo.final 3.jpg"],
      ["no extension", 2, "no extension 2"],
      [".png", 2, ".png 2"],
    ];
    for (const [name, index, candidate] of cases) expect(candidateName(name, index)).toBe(candidate);
  });
});

describe("the markdown that shows an attached picture", () => {
  it("escapes what a link or markdown would misread, and the card reads back the name", () => {
    const cases: [string, string][] = [
      ["2027-01-03 14-05-09.png", "![](attachments/2027-01-03%2014-05-09.png)"],
      ["a (1).png", "![](attachments/a%20%281%29.png)"],
      ["50% <off> [x].gif", "![](attachments/50%25%20%3Coff%3E%20%5Bx%5D.gif)"],
      ["#1?.png", "![](attachments/%231%3F.png)"],
      ["Grüße\tß.webp", "![](attachments/Gr%C3%BC%C3%9Fe%09%C3%9F.webp)"],
    ];
    for (const [name, markdown] of cases) {
      expect(attachmentMarkdown(name)).toBe(markdown);
      const address = /^!\[\]\((.*)\)$/u.exec(markdown)?.[1] ?? "";
      expect(folderImagePath(address)).toBe(`attachments/${name}`);
    }
  });
});

describe("attaching a picture to a note of the open folder", () => {
  let run: StateRun;
  let folder: string;
  const file = (name: string, bytes: Uint8Array<ArrayBuffer> | string) => new File([bytes], name);

  beforeEach(async () => {
    run = await startRun();
    folder = await run.folder("Notes");
    run.state.currentFolder.set(folder);
  });

  afterEach(async () => {
    await run.end();
  });

  it("writes the bytes under a name no file there has, and refuses what is no image", async () => {
    const when = new Date(2027, 0, 3, 14, 5, 9);
    const cases: [File, Arrival, Attached][] = [
      [file("image.png", PNG), "pasted", { markdown: "![](attachments/2027-01-03%2014-05-09.png)" }],
      [file("image.png", PNG), "pasted", { markdown: "![](attachments/2027-01-03%2014-05-09%202.png)" }],
      [file("my (1).png", PNG), "dropped", { markdown: "![](attachments/my%20%281%29.png)" }],
      [file("my (1).png", PNG), "dropped", { markdown: "![](attachments/my%20%281%29%202.png)" }],
      // A dropped file of no name the folder could hold is named like a pasted one.
      [file(".hidden.png", PNG), "dropped", { markdown: "![](attachments/2027-01-03%2014-05-09%203.png)" }],
      [file("notes.txt", "plain text"), "dropped", { refusal: "Not attached: notes.txt is not an image" }],
      [file("", "plain text"), "pasted", { refusal: "Not attached: The item is not an image" }],
    ];
    for (const [given, arrival, attached] of cases)
      expect(await run.state.attachImage(given, arrival, when)).toEqual(attached);
    expect((await readdir(join(folder, "attachments"))).sort()).toEqual([
      "2027-01-03 14-05-09 2.png",
      "2027-01-03 14-05-09 3.png",
      "2027-01-03 14-05-09.png",
      "my (1) 2.png",
      "my (1).png",
    ]);
    expect(await readFile(join(folder, "attachments", "my (1).png"))).toEqual(Buffer.from(PNG));
  });

  it("says why a picture was not saved, and leaves the folder without a half-written file", async () => {
    await writeFile(join(folder, "attachments"), "in the way");
    expect(await run.state.attachImage(file("a.png", PNG), "dropped")).toEqual({
      refusal: `Not saved: failed to create folder at path: ${join(folder, "attachments")} with error: EEXIST: file already exists, mkdir '${join(folder, "attachments")}'`,
    });
    await rm(join(folder, "attachments"));
    // The disk fills part-way: the file is there, but not all of it.
    const write = run.host.operation("fs.write_text_file");
    run.host.answer("fs.write_text_file", async (args, request) => {
      await write(args, request);
      return Promise.reject("failed to write bytes to file at path: x with error: No space left on device");
    });
    expect(await run.state.attachImage(file("a.png", PNG), "dropped")).toEqual({
      refusal: "Not saved: failed to write bytes to file at path: x with error: No space left on device",
    });
    expect(await readdir(join(folder, "attachments"))).toEqual([]);
  });
});
