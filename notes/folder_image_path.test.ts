import { describe, expect, it } from "vitest";
import { folderImagePath } from "./folder_image_path.ts";

describe("folderImagePath", () => {
  it.each([
    ["diagram.png", "diagram.png"],
    ["attachments/a b.png", "attachments/a b.png"],
    ["attachments/a%20b.png", "attachments/a b.png"],
    ["<attachments/a b.png>", "attachments/a b.png"],
    ["./diagram.png", "diagram.png"],
    ["attachments//./x.png", "attachments/x.png"],
    ["%C3%A9t%C3%A9.png", "été.png"],
    ["diagram.png?v=2", "diagram.png"],
    ["diagram.png#part", "diagram.png"],
    ["../diagram.png", null],
    ["attachments/../../x.png", null],
    ["attachments/../x.png", null],
    ["%2E%2E/x.png", null],
    ["a%2F..%2Fx.png", null],
    ["a%00.png", null],
    ["..\\x.png", null],
    ["/etc/passwd", null],
    ["//example.org/x.png", null],
    ["file:///home/me/x.png", null],
    ["FILE:x.png", null],
    ["http://example.org/x.png", null],
    ["data:image/png;base64,AAAA", null],
    ["C:/x.png", null],
    ["%E0%A4%A.png", null],
    ["", null],
    ["?x", null],
    ["./", null],
  ])("%j names %j", (address, path) => {
    expect(folderImagePath(address)).toBe(path);
  });
});
