// @vitest-environment jsdom
import { get } from "svelte/store";
import { afterEach, describe, expect, it } from "vitest";
import { heldByModal } from "../state/index.ts";
import { holdModalFocus } from "./modal_focus.ts";

afterEach(() => {
  document.body.replaceChildren();
});

function dialogWithButton(): { dialog: HTMLElement; button: HTMLButtonElement } {
  const dialog = document.createElement("div");
  const button = document.createElement("button");
  dialog.append(button);
  document.body.append(dialog);
  return { dialog, button };
}

describe("holdModalFocus", () => {
  it("counts each dialog holding the keys until it lets go, so the menu can tell one is open", () => {
    const first = dialogWithButton();
    const second = dialogWithButton();
    const releaseFirst = holdModalFocus(first.dialog, first.button);
    const releaseSecond = holdModalFocus(second.dialog, second.button);
    expect([get(heldByModal), document.activeElement]).toEqual([2, second.button]);
    first.button.focus();
    expect(document.activeElement).toBe(second.button);
    releaseSecond();
    expect(get(heldByModal)).toBe(1);
    releaseFirst();
    expect(get(heldByModal)).toBe(0);
  });
});
