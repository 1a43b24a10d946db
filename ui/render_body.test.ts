// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderBody } from "./render_body.ts";

describe("renderBody", () => {
  it.each(["", "  \n\t "])("shows a blank text %j as the empty line, without highlighting", (text) => {
    expect(renderBody(text, "empty")).toBe('<p class="empty-content">Empty snippet</p>');
  });

  it.each([
    { what: "a single newline as a line break", text: "one\ntwo", html: "<p>one<br>two</p>" },
    { what: "strikethrough", text: "~~gone~~", html: "<p><del>gone</del></p>" },
    {
      what: "an autolink",
      text: "see https://example.org",
      html: '<p>see <a href="https://example.org" target="_blank" rel="noopener noreferrer">https://example.org</a></p>',
    },
    { what: "a table", text: "| a |\n|---|\n| b |", html: "<table>" },
  ])("renders $what", ({ text, html }) => {
    expect(renderBody(text, "")).toContain(html);
  });

  it("renders task-list items as disabled check boxes", () => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody("- [x] done\n- [ ] open", "");
    const boxes = [...holder.querySelectorAll("li input")].map((box) => [
      box.getAttribute("type"),
      box.hasAttribute("disabled"),
      box.hasAttribute("checked"),
    ]);
    expect(boxes).toEqual([
      ["checkbox", true, true],
      ["checkbox", true, false],
    ]);
  });

  it.each([
    { what: "a script element", text: "<script>window.ran = 1</script>after", gone: "<script" },
    { what: "an event handler", text: '<img src="x" onerror="window.ran = 1">', gone: "onerror" },
    { what: "a script URL in a markdown link", text: "[go](javascript:window.ran=1)", gone: "javascript:" },
    { what: "a script URL in a raw link", text: '<a href="javascript:window.ran=1">go</a>', gone: "javascript:" },
    { what: "a style sheet", text: "<style>body { display: none }</style>", gone: "<style" },
    { what: "a frame", text: '<iframe src="https://example.org"></iframe>', gone: "<iframe" },
  ])("keeps nothing of $what that could run or restyle the page", ({ text, gone }) => {
    expect(renderBody(text, "")).not.toContain(gone);
  });

  it.each([
    {
      what: "a remote image",
      text: '<img src="https://beacon.example/a.png" alt="a">',
      html: '<span class="image-placeholder">a <span class="image-address">https://beacon.example/a.png</span></span>',
    },
    {
      what: "a remote markdown image",
      text: "![a](//beacon.example/a.png)",
      html: '<p><span class="image-placeholder">a <span class="image-address">//beacon.example/a.png</span></span></p>',
    },
    {
      what: "a remote candidate of a srcset",
      text: '<img srcset="b.png 1x, https://beacon.example/b.png 2x">',
      html: '<span class="image-placeholder"></span>',
    },
    {
      what: "a remote poster",
      text: '<video poster="https://beacon.example/p.png"></video>',
      html: "<p><video></video></p>",
    },
    {
      what: "a remote svg image",
      text: '<svg><image href="https://beacon.example/i.svg"></image></svg>',
      html: "<p><svg><image></image></svg></p>",
    },
    {
      what: "an svg paint from another document",
      text: '<svg><rect fill="url(https://beacon.example/p.svg#p)"></rect></svg>',
      html: "<p><svg><rect></rect></svg></p>",
    },
    {
      what: "an svg mask in disguise",
      text: '<svg><rect mask="\\75 rl(https://beacon.example/m.svg#m)"></rect></svg>',
      html: "<p><svg><rect></rect></svg></p>",
    },
    {
      what: "an svg mask from an image set",
      text: "<svg><rect mask=\"image-set('https://beacon.example/m.png' 1x)\"></rect></svg>",
      html: "<p><svg><rect></rect></svg></p>",
    },
    {
      what: "an svg filter from a prefixed image set",
      text: "<svg><rect filter=\"-webkit-image-set('https://beacon.example/f.png' 1x)\"></rect></svg>",
      html: "<p><svg><rect></rect></svg></p>",
    },
    {
      what: "an svg paint from an unclosed url",
      text: '<svg><rect fill="url(https://beacon.example/p.svg#p"></rect></svg>',
      html: "<p><svg><rect></rect></svg></p>",
    },
    {
      what: "a style attribute's image set and unclosed url",
      text: "<svg><rect style=\"mask: image-set('https://beacon.example/m.png' 1x); fill: url(https://beacon.example/p\"></rect></svg>",
      html: "<p><svg><rect></rect></svg></p>",
    },
    {
      what: "a style sheet's image set and unclosed url, shown as text",
      text: "<svg><style>rect { mask: -webkit-image-set('//beacon.example/m.png' 1x); fill: url(//beacon.example/p</style></svg>",
      html: "<p><svg>&lt;style&gt;rect { mask: -webkit-image-set('//beacon.example/m.png' 1x); fill: url(//beacon.example/p&lt;/style&gt;</svg></p>",
    },
    {
      what: "nothing of an svg paint from the note itself",
      text: '<svg><rect fill="url(#p)"></rect></svg>',
      html: '<p><svg><rect fill="url(#p)"></rect></svg></p>',
    },
    {
      what: "a style attribute",
      text: "<div style=\"background: url('https://beacon.example/s')\">x</div>",
      html: "<div>x</div>",
    },
    {
      what: "an image of the notes folder, until the card reads it",
      text: '<img src="icon.png">',
      html: '<img data-folder-image="icon.png" data-address="icon.png">',
    },
    {
      what: "an absolute address, which would be the application's",
      text: '<img src="/favicon.ico">',
      html: '<span class="image-placeholder"><span class="image-address">/favicon.ico</span></span>',
    },
    {
      what: "nothing of a data image",
      text: '<img src="data:image/png;base64,AA==">',
      html: '<img src="data:image/png;base64,AA==">',
    },
    {
      what: "nothing of a remote link",
      text: "[go](https://example.org/a)",
      html: '<p><a href="https://example.org/a" target="_blank" rel="noopener noreferrer">go</a></p>',
    },
  ])("fetches nothing from elsewhere: drops $what", ({ text, html }) => {
    expect(renderBody(text, "").trim()).toBe(html);
  });

  it.each([
    {
      what: "a remote image, as its alternative text and title",
      text: '![a cat *on* a mat](https://example.org/cat.png "The cat")',
      html: '<p><span class="image-placeholder" title="The cat">a cat on a mat <span class="image-address">https://example.org/cat.png</span></span></p>',
    },
    {
      what: "a remote image without alternative text, as its address",
      text: "![](https://example.org/cat.png)",
      html: '<p><span class="image-placeholder"><span class="image-address">https://example.org/cat.png</span></span></p>',
    },
    {
      what: "a remote image in a link, inside the link",
      text: "[![badge](https://example.org/badge.svg)](https://example.org)",
      html: '<p><a href="https://example.org" target="_blank" rel="noopener noreferrer"><span class="image-placeholder">badge <span class="image-address">https://example.org/badge.svg</span></span></a></p>',
    },
    {
      what: "nothing of a data image",
      text: "![dot](data:image/png;base64,AA==)",
      html: '<p><img src="data:image/png;base64,AA==" alt="dot"></p>',
    },
    {
      what: "an image of the notes folder by its path in the folder, for the card to read",
      text: "![icon](<attachments/an icon.png>) ![escape](../icon.png)",
      html: '<p><img alt="icon" data-folder-image="attachments/an icon.png" data-address="attachments/an%20icon.png"> <span class="image-placeholder">escape <span class="image-address">../icon.png</span></span></p>',
    },
    {
      what: "nothing of a picture's image",
      text: '<picture><source srcset="icon.png"><img alt="p"></picture>',
      html: '<p><picture><source srcset="icon.png"><img alt="p"></picture></p>',
    },
  ])("shows $what", ({ text, html }) => {
    expect(renderBody(text, "").trim()).toBe(html);
  });

  it("marks the query words in an unloaded image's alternative text", () => {
    expect(renderBody("![a cat](https://example.org/cat.png)", "cat").trim()).toBe(
      '<p><span class="image-placeholder">a <mark>cat</mark> <span class="image-address">https://example.org/<mark>cat</mark>.png</span></span></p>',
    );
  });

  it.each([
    { what: "a markdown table", text: "| a |\n|---|\n| b |" },
    { what: "a raw table", text: "<table><tr><td>b</td></tr></table>" },
    { what: "a table in a table", text: "<table><tr><td><table><tr><td>b</td></tr></table></td></tr></table>" },
  ])("puts $what in a box of its own that scrolls", ({ text }) => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody(text, "");
    const tables = [...holder.querySelectorAll("table")];
    expect(tables.length).toBeGreaterThan(0);
    expect(tables.map((table) => table.parentElement?.className)).toEqual(tables.map(() => "table-box"));
  });

  it.each([
    { what: "MathML", text: '<math href="/index.html"><mi>x</mi></math>', html: "<p><math><mi>x</mi></math></p>" },
    {
      what: "a MathML token",
      text: '<math><mi href="/index.html">x</mi></math>',
      html: "<p><math><mi>x</mi></math></p>",
    },
    {
      what: "an svg image of the page",
      text: '<svg><image href="icon.png"></image></svg>',
      html: "<p><svg><image></image></svg></p>",
    },
    {
      what: "an svg image by xlink",
      text: '<svg><image xlink:href="icon.png"></image></svg>',
      html: "<p><svg><image></image></svg></p>",
    },
    { what: "a div", text: '<div href="/index.html">x</div>', html: "<div>x</div>" },
  ])("keeps no href on $what, which is no link", ({ text, html }) => {
    expect(renderBody(text, "").trim()).toBe(html);
  });

  it.each([
    { what: "a class", text: '<div class="modal-overlay">x</div>', html: "<div>x</div>" },
    {
      what: "an svg class",
      text: '<svg><rect class="icon pencil"></rect></svg>',
      html: "<p><svg><rect></rect></svg></p>",
    },
    { what: "an id", text: '<p id="app">x</p>', html: "<p>x</p>" },
    { what: "a name, prefixed", text: '<a name="top">x</a>', html: '<p><a name="user-content-top">x</a></p>' },
    { what: "a data attribute", text: '<div data-snippet-key="2024-01-01|Plan">x</div>', html: "<div>x</div>" },
    { what: "a label for an element", text: '<label for="search">x</label>', html: "<p><label>x</label></p>" },
    { what: "a popover's target", text: '<button popovertarget="menu">x</button>', html: "<p><button>x</button></p>" },
    { what: "an aria reference", text: '<span aria-labelledby="about-title">x</span>', html: "<p><span>x</span></p>" },
    {
      what: "nothing of the renderer's own classes",
      text: "```js\nlet a;\n```",
      html: '<pre><code class="language-js">let a;\n</code></pre>',
    },
  ])("takes none of the application's names from $what", ({ text, html }) => {
    expect(renderBody(text, "").trim()).toBe(html);
  });

  it.each([
    { what: "a web link", text: "[go](https://example.org/a)", opens: true },
    { what: "a plain web link", text: "[go](http://example.org/a)", opens: true },
    { what: "a mail link", text: "[write](mailto:someone@example.org)", opens: true },
    {
      what: "a raw link asking for the same tab and its opener",
      text: '<a href="https://example.org" target="_self" rel="opener">go</a>',
      opens: true,
    },
    {
      what: "an image map's area",
      text: '<map name="m"><area href="https://example.org" shape="rect" coords="0,0,9,9"></map>',
      opens: true,
    },
    { what: "an svg link", text: '<svg><a xlink:href="https://example.org"><text>go</text></a></svg>', opens: true },
    { what: "a link to a note", text: "[plan](2023-12-06%20Plan.md)", opens: false },
    { what: "a link to the root", text: "[root](/)", opens: false },
    { what: "a query", text: "[q](?x=1)", opens: false },
    { what: "a fragment", text: "[f](#nowhere)", opens: false },
    { what: "a link of another scheme", text: "[f](ftp://example.org/a)", opens: false },
  ])("opens $what outside the page: $opens", ({ text, opens }) => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody(text, "");
    const link = holder.querySelector("a, area");
    expect([link?.getAttribute("target") ?? null, link?.getAttribute("rel") ?? null]).toEqual(
      opens ? ["_blank", "noopener noreferrer"] : [null, null],
    );
  });

  it("keeps harmless raw HTML", () => {
    const html = renderBody("Press <kbd>Ctrl</kbd>\n\n<details><summary>more</summary>x</details>", "");
    expect(html).toContain("<p>Press <kbd>Ctrl</kbd></p>");
    expect(html).toContain("<details><summary>more</summary>x</details>");
  });

  it.each([
    {
      what: "words in any case, anywhere in words",
      text: "Meeting notes",
      query: "NOTES meet",
      html: "<p><mark>Meet</mark>ing <mark>notes</mark></p>",
    },
    {
      what: "a letter of the mark's tag name",
      text: "plan a",
      query: "plan a",
      html: "<p><mark>plan</mark> <mark>a</mark></p>",
    },
    {
      what: "every occurrence, overlapping ones merged",
      text: "banana planet",
      query: "ana plan net",
      html: "<p>b<mark>anana</mark> <mark>planet</mark></p>",
    },
    { what: "never a character reference", text: "Amp & co", query: "amp", html: "<p><mark>Amp</mark> &amp; co</p>" },
    {
      what: "never a tag or attribute",
      text: "[strong](https://strong.example)",
      query: "strong href",
      html: '<p><a href="https://strong.example" target="_blank" rel="noopener noreferrer"><mark>strong</mark></a></p>',
    },
    {
      what: "inside formatting and code",
      text: "**bold** `code`",
      query: "old cod",
      html: "<p><strong>b<mark>old</mark></strong> <code><mark>cod</mark>e</code></p>",
    },
    { what: "nothing for a blank query", text: "plan", query: "  ", html: "<p>plan</p>" },
  ])("highlights $what", ({ text, query, html }) => {
    expect(renderBody(text, query).trim()).toBe(html);
  });
});

describe("links to notes the folder does not hold", () => {
  const names = new Set(["2026-12-30 Sprint retro.md", "2026-01-02 Plan (draft).md"]);
  const linksOf = (text: string, noteNames?: ReadonlySet<string>) => {
    const holder = document.createElement("div");
    holder.innerHTML = renderBody(text, "", noteNames);
    return [...holder.querySelectorAll("a")].map((link) => [link.textContent, link.className, link.title]);
  };

  it.each([
    { what: "a note of the folder", text: "[r](2026-12-30%20Sprint%20retro.md#x)", link: ["r", "", ""] },
    { what: "one in angle brackets", text: "[p](<./2026-01-02 Plan (draft).md>)", link: ["p", "", ""] },
    {
      what: "a missing note",
      text: "[m](2026-12-31%20Missing.md)",
      link: ["m", "dead-link", 'No note named "2026-12-31 Missing.md"'],
    },
    {
      what: "another letter case",
      text: "[r](2026-12-30%20sprint%20retro.md)",
      link: ["r", "dead-link", 'No note named "2026-12-30 sprint retro.md"'],
    },
    { what: "a web address", text: "[w](https://example.org/x.md)", link: ["w", "", ""] },
    { what: "a sub-folder's file", text: "[s](sub/2026-12-31%20Missing.md)", link: ["s", "", ""] },
  ])("$what", ({ text, link }) => {
    expect(linksOf(text, names)).toEqual([link]);
  });

  it("judges no link without the folder's names", () => {
    expect(linksOf("[m](2026-12-31%20Missing.md)")).toEqual([["m", "", ""]]);
  });
});
