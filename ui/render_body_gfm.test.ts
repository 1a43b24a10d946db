// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderBody } from "./render_body.ts";

/** The card's HTML without the line breaks between tags. */
const card = (text: string): string => renderBody(text, "").replace(/>\n+</g, "><").trim();
const CHECKBOX = '<input class="task-list-item-checkbox" type="checkbox" disabled=""';
const CHECKED = '<input class="task-list-item-checkbox" type="checkbox" disabled="" checked=""';
const outside = 'target="_blank" rel="noopener noreferrer"';

describe("a card's GitHub-Flavored Markdown extensions", () => {
  it.each([
    {
      what: "a table's column alignment, as align",
      text: "| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 | 3 |",
      html: '<div class="table-box"><table><thead><tr><th align="left">a</th><th align="center">b</th><th align="right">c</th></tr></thead><tbody><tr><td align="left">1</td><td align="center">2</td><td align="right">3</td></tr></tbody></table></div>',
    },
    {
      what: "strikethrough with one tilde",
      text: "~one~ and ~~two~~",
      html: "<p><del>one</del> and <del>two</del></p>",
    },
    {
      what: "no strikethrough with three tildes",
      text: "This will ~~~not~~~ strike.",
      html: "<p>This will ~~~not~~~ strike.</p>",
    },
    { what: "strikethrough inside strikethrough", text: "~~a ~b~ c~~", html: "<p><del>a <del>b</del> c</del></p>" },
    {
      what: "a www. link read before strikethrough",
      text: "see www.example.org/~me/ and ~this~",
      html: `<p>see <a href="http://www.example.org/~me/" ${outside}>www.example.org/~me/</a> and <del>this</del></p>`,
    },
    {
      what: "a www. link inside emphasis",
      text: "_www.example.org_",
      html: `<p><em><a href="http://www.example.org" ${outside}>www.example.org</a></em></p>`,
    },
    {
      what: "a www. link ending before what looks like a character reference",
      text: "www.google.com/search?q=commonmark&hl;",
      html: `<p><a href="http://www.google.com/search?q=commonmark" ${outside}>www.google.com/search?q=commonmark</a>&amp;hl;</p>`,
    },
    { what: "no www. link with an underscore near the domain's end", text: "www.a_b.com", html: "<p>www.a_b.com</p>" },
    {
      what: "no www. link right after a letter or a bracket",
      text: "xwww.a.com <www.a.com>",
      html: "<p>xwww.a.com &lt;www.a.com&gt;</p>",
    },
    {
      what: "task-list items marked as GitHub marks them",
      text: "- [x] done\n- [ ] open",
      html: `<ul class="contains-task-list"><li class="task-list-item">${CHECKED} aria-label="done"> done</li><li class="task-list-item">${CHECKBOX} aria-label="open"> open</li></ul>`,
    },
    {
      what: "a task-list item with nothing after its box",
      text: "1. [X]",
      html: `<ol class="contains-task-list"><li class="task-list-item">${CHECKED}></li></ol>`,
    },
    {
      what: "a loose task-list item's box in its paragraph",
      text: "- [ ] a\n\n  more",
      html: `<ul class="contains-task-list"><li class="task-list-item"><p>${CHECKBOX} aria-label="a"> a</p><p>more</p></li></ul>`,
    },
    {
      what: "a filtered tag as text, with the markdown after it",
      text: "<plaintext>*a*\n\n*b*",
      html: "<p>&lt;plaintext&gt;<em>a</em></p><p><em>b</em></p>",
    },
    {
      what: "a script as text",
      text: "<script>window.ran = 1</script>after",
      html: "&lt;script&gt;window.ran = 1&lt;/script&gt;after",
    },
  ])("renders $what", ({ text, html }) => {
    expect(card(text)).toBe(html);
  });

  it.each(["title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext", "SCRIPT"])(
    "shows a <%s> as text and renders what follows",
    (tag) => {
      const holder = document.createElement("div");
      holder.innerHTML = renderBody(`<${tag} x="1">inside</${tag}>\n\n*after*`, "");
      expect([
        holder.textContent?.includes(`<${tag} x="1">inside</${tag}>`),
        holder.querySelector("em")?.textContent,
      ]).toEqual([true, "after"]);
    },
  );

  const filtered = ["title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext"];
  const spellings = filtered.flatMap((tag) => [tag, tag.toUpperCase(), tag.charAt(0).toUpperCase() + tag.slice(1)]);
  describe.each(spellings)("a <%s>", (tag) => {
    it.each([
      {
        where: "named in prose",
        text: `The <${tag}> element, named.\n\n*after*`,
        shows: `The <${tag}> element, named.`,
      },
      { where: "closed in prose", text: `A </${tag}> closes it.\n*after*`, shows: `A </${tag}> closes it.` },
      { where: "alone on its line, left open", text: `<${tag}>\n\n*after*`, shows: `<${tag}>` },
      {
        where: "opening a block of lines, left open",
        text: `<${tag} lang="en">\nits text\n\n*after*`,
        shows: `<${tag} lang="en">\nits text`,
      },
      { where: "right after a paragraph's line", text: `before\n<${tag}>\n\n*after*`, shows: `<${tag}>` },
      { where: "closing, alone on its line", text: `</${tag}>\n\n*after*`, shows: `</${tag}>` },
      { where: "in a list item", text: `- <${tag}>\n\n  *after*`, shows: `<${tag}>` },
    ])("$where shows as text, and the markdown after it renders", ({ text, shows }) => {
      const holder = document.createElement("div");
      holder.innerHTML = renderBody(text, "");
      const shown = holder.textContent ?? "";
      expect({
        tag: shown.includes(shows),
        source: shown.includes("*after*"),
        after: [...holder.querySelectorAll("em")].at(-1)?.textContent,
      }).toEqual({ tag: true, source: false, after: "after" });
    });
  });
});

describe("a task box's name", () => {
  const NAME = "review the roadmap and npm test";
  it.each([
    { what: "the item's words, without their markup", text: "- [ ] review the **roadmap** and `npm test`" },
    { what: "a link's text", text: "- [x] review [the roadmap](https://example.org/plan) and npm test" },
    { what: "an image's alternative text", text: "- [ ] ![review](chart.png) the roadmap and npm test" },
    { what: "a line break as a space", text: "- [ ] review the roadmap\n  and npm test" },
    { what: "the text of raw HTML, not its tags", text: "- [ ] review the <b>roadmap</b> and npm test" },
    { what: "the words, not the marks of a query", text: "- [ ] review the roadmap and npm test", query: "roadmap" },
  ])("is the item's text: $what", ({ text, query }) => {
    expect(boxNames(text, query)).toEqual([NAME]);
  });

  it.each([
    { what: "quotes and ampersands whole", text: '- [ ] say "R&D" <soon>', names: ['say "R&D"'] },
    { what: "a nested item's own line", text: "- [ ] parent\n  - [x] child", names: ["parent", "child"] },
    { what: "no name for an item with no text", text: "- [ ]\n- [ ] ![](x.png)", names: [null, null] },
  ])("keeps $what", ({ text, names }) => {
    expect(boxNames(text)).toEqual(names);
  });
});

function boxNames(text: string, query = ""): (string | null)[] {
  const holder = document.createElement("div");
  holder.innerHTML = renderBody(text, query);
  return [...holder.querySelectorAll("input")].map((box) => box.getAttribute("aria-label"));
}
