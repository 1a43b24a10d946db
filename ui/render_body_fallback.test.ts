// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { renderBody } from "./render_body.ts";

vi.mock("./card_markdown.ts", () => ({
  cardMarkdown: () => ({
    render: () => {
      throw new RangeError("Maximum call stack size exceeded");
    },
  }),
}));

describe("a card whose markdown fails", () => {
  it("shows the note as plain text, its words still marked", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(renderBody("plan <b>bold</b> & *more*", "plan")).toBe(
      "<p><mark>plan</mark> &lt;b&gt;bold&lt;/b&gt; &amp; *more*</p>",
    );
    expect(logged).toHaveBeenCalledOnce();
  });
});
