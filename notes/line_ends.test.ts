import { describe, expect, it } from "vitest";
import { readLineEnds, writeLineEnds } from "./line_ends.ts";

describe("a file's line ends through an edit in \\n alone", () => {
  it.each<{ name: string; file: string; edited: (text: string) => string; written: string }>([
    {
      name: "only \\n: the edit is written as it is",
      file: "a\nb\n",
      edited: (t) => t.replace("b", "B"),
      written: "a\nB\n",
    },
    { name: "no line end at all, then a new line: \\n", file: "a", edited: (t) => `${t}\nb`, written: "a\nb" },
    { name: "CR LF unchanged: every byte back", file: "a\r\nb\r\n\r\nc", edited: (t) => t, written: "a\r\nb\r\n\r\nc" },
    {
      name: "CR LF, a line changed",
      file: "a\r\nb\r\nc\r\n",
      edited: (t) => t.replace("b", "B"),
      written: "a\r\nB\r\nc\r\n",
    },
    {
      name: "CR LF, lines added in the middle and at the end",
      file: "a\r\nb",
      edited: () => "a\nx\ny\nb\nz\n",
      written: "a\r\nx\r\ny\r\nb\r\nz\r\n",
    },
    { name: "CR LF, the last line end removed", file: "a\r\nb\r\n", edited: () => "a\nb", written: "a\r\nb" },
    { name: "CR alone", file: "a\rb\r", edited: (t) => `${t}c\n`, written: "a\rb\rc\r" },
    {
      name: "mixed, unchanged: every byte back",
      file: "a\nb\r\nc\rd\r\n",
      edited: (t) => t,
      written: "a\nb\r\nc\rd\r\n",
    },
    {
      name: "mixed, one line changed: it takes the most common end",
      file: "a\nb\r\nc\r\nd\r\ne\n",
      edited: (t) => t.replace("e", "E"),
      written: "a\nb\r\nc\r\nd\r\nE\r\n",
    },
    {
      name: "mixed, a line inserted: the others keep theirs",
      file: "a\nb\r\nc\nd\r\ne\n",
      edited: (t) => t.replace("c\n", "c\nx\n"),
      written: "a\nb\r\nc\nx\nd\r\ne\n",
    },
    {
      name: "mixed, lines removed: the others keep theirs",
      file: "a\r\nb\nc\r\nd\ne\r\n",
      edited: () => "a\nd\ne\n",
      written: "a\r\nd\ne\r\n",
    },
    {
      name: "mixed, edits far apart: the lines between keep theirs",
      file: "1\n2\r\n3\n4\r\n5\n6\r\n",
      edited: () => "one\n2\n3\n4\n5\nsix\n",
      written: "one\n2\r\n3\n4\r\n5\nsix\n",
    },
    {
      name: "mixed, two lines swapped: one keeps its end, the other takes the most common",
      file: "x\r\ny\nx\n",
      edited: () => "y\nx\nx\n",
      written: "y\nx\nx\n",
    },
    { name: "mixed, a tie: the end met first", file: "a\r\nb\n", edited: () => "a\nb\nc\n", written: "a\r\nb\nc\r\n" },
    {
      name: "mixed, a line that kept the text of the last one: the most common end",
      file: "a\r\nb\nc\r\nlast",
      edited: () => "a\nb\nc\nlast\nmore",
      written: "a\r\nb\nc\r\nlast\r\nmore",
    },
  ])("$name", ({ file, edited, written }) => {
    const { text, ends } = readLineEnds(file);
    expect(text).toBe(file.replace(/\r\n?/g, "\n"));
    expect(writeLineEnds(ends, edited(text))).toBe(written);
  });

  it("takes a text that still holds CR LF as the same lines", () => {
    const { ends } = readLineEnds("a\r\nb\r\n");
    expect(writeLineEnds(ends, "a\r\nB\r\n")).toBe("a\r\nB\r\n");
  });
});
