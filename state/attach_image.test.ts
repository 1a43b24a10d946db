import { describe, expect, it } from "vitest";
import { folderImagePath } from "../notes/folder_image_path.ts";
import { arrivalName, attachmentMarkdown, candidateName } from "./attach_image.ts";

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
