import { describe, expect, it } from "vitest";
import { imageType } from "./image_type.ts";

const bytes = (text: string) => Uint8Array.from(text, (character) => character.charCodeAt(0));

describe("imageType", () => {
  it.each([
    ["png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "image/png"],
    ["jpeg", "\xff\xd8\xff\xe0", "image/jpeg"],
    ["gif", "GIF89a..", "image/gif"],
    ["webp", "RIFF\x10\0\0\0WEBPVP8 ", "image/webp"],
    ["a wave file", "RIFF\x10\0\0\0WAVEfmt ", null],
    ["avif", "\0\0\0\x1cftypavif", "image/avif"],
    ["mp4", "\0\0\0\x1cftypisom", null],
    ["bmp", "BM\x36\0", "image/bmp"],
    ["ico", "\0\0\x01\0\x01\0", "image/x-icon"],
    ["svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"],
    [
      "svg with a prolog",
      "\xef\xbb\xbf<?xml version='1.0'?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\n<svg>\n<script>alert(1)</script></svg>",
      "image/svg+xml",
    ],
    ["svg with no end", "<svg", null],
    ["html", "<!doctype html><html><svg></svg></html>", null],
    ["an element named like svg", "<svgx>", null],
    ["an unclosed comment", "<!-- <svg>", null],
    ["text", "A note about <svg>", null],
    ["empty", "", null],
  ])("%s", (_name, text, type) => {
    expect(imageType(bytes(text))).toBe(type);
  });
});
