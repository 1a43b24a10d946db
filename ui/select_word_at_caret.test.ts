// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { selectWordAtCaret } from "./select_word_at_caret.ts";

describe("selectWordAtCaret", () => {
  it.each<{ name: string; value: string; selection: [number, number]; selected: string }>([
    { name: "a caret inside a word", value: "Weekly plna review", selection: [9, 9], selected: "plna" },
    { name: "a caret at a word's start", value: "Weekly plna review", selection: [7, 7], selected: "plna" },
    { name: "a caret at a word's end", value: "Weekly plna", selection: [11, 11], selected: "plna" },
    { name: "a word with an apostrophe", value: "Don't forgt", selection: [2, 2], selected: "Don't" },
    { name: "letters beyond ASCII", value: "Café Übersicht", selection: [7, 7], selected: "Übersicht" },
    { name: "a caret between spaces", value: "two  spaces", selection: [4, 4], selected: "" },
    { name: "a range already selected", value: "Weekly plna review", selection: [0, 11], selected: "Weekly plna" },
  ])("for $name", ({ value, selection, selected }) => {
    const field = document.createElement("input");
    field.value = value;
    field.setSelectionRange(...selection);
    selectWordAtCaret(field);
    expect(value.slice(field.selectionStart ?? 0, field.selectionEnd ?? 0)).toBe(selected);
  });
});
