/** One note of the card-content feed: its title and its text. */
export interface ContentNote {
  title: string;
  text: string;
}

/** The date of every card-content note. */
export const CONTENT_DATE = "2024-07-01";

// An image of its own width and height, a tenth as high as wide, that the page may load.
const svgImage = (width: number) =>
  `data:image/svg+xml;base64,${Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${width / 10}"><rect width="100%" height="100%" fill="#369"/></svg>`,
  ).toString("base64")}`;
const PNG_DOT =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

/** Notes wider than any card, in every way a note can be, and one with images the page loads and does not. */
export const CONTENT_NOTES: ContentNote[] = [
  {
    title: "Wide table",
    text: `| ${Array.from({ length: 16 }, (_, i) => `heading-number-${i}`).join(" | ")} |\n|${" --- |".repeat(16)}\n| ${Array.from({ length: 16 }, (_, i) => `cell-number-${i}`).join(" | ")} |`,
  },
  { title: "Wide image", text: `![a wide picture](${svgImage(3000)})` },
  { title: "Wide code", text: `\`\`\`\n${"code ".repeat(400)}\n\`\`\`` },
  { title: "Long words", text: `${"y".repeat(300)} and https://example.org/${"z".repeat(200)}` },
  { title: "Wide markup", text: `<nobr>${"nobr ".repeat(500)}</nobr>\n\n<input size="2000">` },
  { title: `Long title ${"t".repeat(180)}`, text: "A title as long as a file name takes." },
  {
    title: "Images",
    text: `A ![a cat on a mat](https://example.org/cat.png) and ![](https://example.org/blank.png "no alt text").\n\n![a dot](${PNG_DOT}) ![the icon](favicon-32x32.png)`,
  },
];

/** What `CONTENT_LAYOUT` finds once the feed holds these notes, in both engines. */
export const EXPECTED_LAYOUT = {
  feedScrollsSideways: false,
  cardsWiderThanTheFeed: [],
  // Raw HTML that keeps its width scrolls inside its card; everything else fits it or scrolls in a box of its own.
  cardsScrollingSideways: ["Wide markup"],
  table: { inItsBox: true, boxScrolls: true },
  image: { loaded: true, widthPerHeight: 10 },
  codeScrolls: true,
  // An address relative to the application page names a file of the notes folder, which holds none here.
  placeholders: [
    "a cat on a mat https://example.org/cat.png",
    "https://example.org/blank.png",
    "the icon favicon-32x32.png",
  ],
  images: [["a dot", true]],
};

/**
 * Page script (an async function body): waits until every card has its text and every image has loaded or
 * failed, then measures how the wide notes sit in the feed and which images show.
 */
export const CONTENT_LAYOUT = `
  const cards = () => [...document.querySelectorAll('.snippet-card[data-snippet-key^="${CONTENT_DATE}|"]')];
  const deadline = Date.now() + 30000;
  const unread = () => cards().some((element) => element.querySelector(".loading, img[data-folder-image]:not([src])"));
  while (cards().length < ${CONTENT_NOTES.length} || unread()) {
    if (Date.now() > deadline) return null;
    await new Promise((done) => setTimeout(done, 50));
  }
  const area = document.querySelector(".content-panel-inner");
  await Promise.all(Array.from(area.querySelectorAll("img"), (image) => image.decode().catch(() => undefined)));
  for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
  const card = (title) => cards().find((element) => element.querySelector(".card-title").textContent === title);
  const body = (title) => card(title).querySelector(".card-content");
  const table = body("Wide table").querySelector("table");
  const box = table.parentElement;
  const image = body("Wide image").querySelector("img");
  const code = body("Wide code").querySelector("pre");
  const feedRight = area.getBoundingClientRect().right;
  return {
    feedScrollsSideways: area.scrollWidth > area.clientWidth,
    cardsWiderThanTheFeed: cards()
      .filter((element) => element.getBoundingClientRect().right > feedRight)
      .map((element) => element.querySelector(".card-title").textContent),
    cardsScrollingSideways: cards()
      .filter((element) => element.querySelector(".card-content").scrollWidth > element.querySelector(".card-content").clientWidth)
      .map((element) => element.querySelector(".card-title").textContent),
    table: { inItsBox: box.classList.contains("table-box"), boxScrolls: box.scrollWidth > box.clientWidth },
    image: {
      loaded: image.complete && image.naturalWidth > 0,
      widthPerHeight: Math.round(image.getBoundingClientRect().width / image.getBoundingClientRect().height),
    },
    codeScrolls: code.scrollWidth > code.clientWidth,
    placeholders: [...body("Images").querySelectorAll(".image-placeholder")].map((element) => element.textContent),
    images: [...body("Images").querySelectorAll("img")].map((element) => [element.alt, element.naturalWidth > 0]),
  };
`;
