import type { MarkdownIt, StateCore, Token } from "markdown-it";

// "[ ]" or "[x]" opening a list item's first paragraph, followed by white space or nothing.
const MARKER = /^\[([ \t]|[xX])\](?=[ \t]|$)/u;
const CHECKBOX = "task_list_checkbox";

/**
 * GFM task lists: a marked list item starts with a disabled check box, classed as GitHub classes them and named
 * by the item's text, so a screen reader says which task it marks.
 */
export function taskLists(md: MarkdownIt): void {
  md.core.ruler.push("task_lists", markTaskItems);
  md.renderer.rules[CHECKBOX] = (tokens, index) => {
    const name = plainText(tokens.slice(index + 1))
      .replace(/\s+/gu, " ")
      .trim();
    const label = name === "" ? "" : ` aria-label="${md.utils.escapeHtml(name)}"`;
    const checked = tokens[index]?.meta?.["checked"] === true ? " checked" : "";
    return `<input class="task-list-item-checkbox" type="checkbox" disabled${checked}${label}>`;
  };
}

// The text a reader sees of inline tokens: code as its text, an image as its alternative text, no markup.
function plainText(tokens: readonly Token[]): string {
  return tokens
    .map((token) => {
      if (token.type === "text" || token.type === "code_inline") return token.content;
      if (token.type === "softbreak" || token.type === "hardbreak") return " ";
      if (token.type === "image") return plainText(token.children ?? []);
      return "";
    })
    .join("");
}

// One pass with a stack of open lists, so a long list costs no more than its tokens.
function markTaskItems(state: StateCore): void {
  const lists: Token[] = [];
  state.tokens.forEach((token, index) => {
    if (token.type === "bullet_list_open" || token.type === "ordered_list_open") lists.push(token);
    else if (token.type === "bullet_list_close" || token.type === "ordered_list_close") lists.pop();
    else if (token.type === "inline" && startsTaskItem(state.tokens, index)) {
      const checked = addCheckbox(state, token);
      if (checked === null) return;
      state.tokens[index - 2]?.attrJoin("class", "task-list-item");
      const list = lists.at(-1);
      if (list !== undefined && list.attrGet("class") === null) list.attrSet("class", "contains-task-list");
    }
  });
}

function startsTaskItem(tokens: readonly Token[], index: number): boolean {
  return tokens[index - 1]?.type === "paragraph_open" && tokens[index - 2]?.type === "list_item_open";
}

// Replaces the marker by a check box; null when the paragraph does not start with one.
function addCheckbox(state: StateCore, inline: Token): boolean | null {
  const first = inline.children?.[0];
  const marker = first?.type === "text" ? MARKER.exec(first.content) : null;
  if (first === undefined || marker === null) return null;
  first.content = first.content.slice(marker[0].length);
  const checkbox = new state.Token(CHECKBOX, "input", 0);
  const checked = marker[1] !== " " && marker[1] !== "\t";
  checkbox.meta = { checked };
  inline.children?.unshift(checkbox);
  return checked;
}
