import { EditorState, type Transaction } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { continueListItem } from "./continue_list_item.ts";
import { mark, unmark } from "./marked_text_test_support.ts";

const stateOf = (marked: string) => EditorState.create(unmark(marked));

function run(before: string): string | null {
  const dispatched: Transaction[] = [];
  const handled = continueListItem({ state: stateOf(before), dispatch: (tr) => dispatched.push(tr) });
  expect(dispatched).toHaveLength(handled ? 1 : 0);
  const [after] = dispatched;
  return after ? mark(after.state) : null;
}

describe("continueListItem", () => {
  it.each<{ name: string; before: string; after: string }>([
    { name: "task item", before: "- [ ] buy milk‸", after: "- [ ] buy milk\n- [ ] ‸" },
    { name: "checked task item, next one unchecked", before: "- [x] done‸", after: "- [x] done\n- [ ] ‸" },
    {
      name: "task item with another bullet and indent",
      before: "\t  + [x]  call Bob‸",
      after: "\t  + [x]  call Bob\n\t  + [ ] ‸",
    },
    { name: "upper-case X is no task box", before: "- [X] done‸", after: "- [X] done\n- ‸" },
    { name: "task box without white space after it is bullet text", before: "- [ ]‸", after: "- [ ]\n- ‸" },
    { name: "bullet item", before: "* item‸", after: "* item\n* ‸" },
    { name: "bullet item, several spaces become one", before: "  +    item‸", after: "  +    item\n  + ‸" },
    { name: "numbered item", before: "3. step‸", after: "3. step\n4. ‸" },
    { name: "numbered item past a power of ten", before: "   9. nine‸", after: "   9. nine\n   10. ‸" },
    { name: "numbered item with leading zeros", before: "007. bond‸", after: "007. bond\n8. ‸" },
    {
      name: "numbered item beyond exact doubles",
      before: "99999999999999999999. big‸",
      after: "99999999999999999999. big\n100000000000000000000. ‸",
    },
    {
      name: "cursor inside the text: the rest moves onto the new item",
      before: "- buy‸ milk",
      after: "- buy\n- ‸ milk",
    },
    { name: "cursor on the marker", before: "-‸ item", after: "-\n- ‸ item" },
    { name: "selection kept, insertion at its start", before: "- «abc»", after: "- \n- ‸abc" },
    { name: "selection across lines, line of its start", before: "1. «one\n2. two»", after: "1. \n2. ‸one\n2. two" },
    { name: "blank task rest clears the line", before: "before\n  - [ ]   ‸\nafter", after: "before\n‸\nafter" },
    { name: "blank bullet rest clears the line", before: "- ‸", after: "‸" },
    { name: "blank numbered rest clears the line", before: "12.  ‸  ", after: "‸" },
    { name: "blank rest clears the line wherever the cursor is", before: "‸  -  ", after: "‸" },
  ])("$name", ({ before, after }) => {
    expect(run(before)).toBe(after);
  });

  it.each<{ name: string; before: string }>([
    { name: "plain text", before: "plain‸" },
    { name: "a marker without white space after it", before: "-item‸" },
    { name: "a bare marker", before: "-‸" },
    { name: "a number with a parenthesis", before: "1) one‸" },
    { name: "a number without white space after the dot", before: "1.one‸" },
    { name: "a list line that is not the line of the selection's start", before: "text‸\n- item" },
  ])("declines on $name", ({ before }) => {
    expect(run(before)).toBeNull();
  });
});
