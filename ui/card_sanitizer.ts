import DOMPurify from "dompurify";
import { folderImagePath, opensOutside } from "../state/index.ts";
import { fetchesFromElsewhere } from "./fetches_elsewhere.ts";

// The markdown's tag filter turns these into text already; removing them here too keeps the sanitizer whole by itself.
const FILTERED_TAGS = ["title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext"];
// CSS can fetch from anywhere (url(), image-set()); GitHub drops style attributes too.
const FILTERED_ATTRIBUTES = ["style"];
// Only a link is a link: an href elsewhere (MathML's, SVG's image) would navigate or fetch without one.
const LINK_ELEMENTS = new Set(["a", "area"]);
const HREF_ATTRIBUTES = new Set(["href", "xlink:href"]);
// The classes the renderer gives; a note's own could borrow the application's (a "modal-overlay" over the window).
const OWN_CLASS = /^(?:language-\S+|task-list-item|task-list-item-checkbox|contains-task-list)$/u;
// With the note's ids gone, these could only name an element of the application: a label, form, popover or dialog.
const ID_REFERENCES = new Set([
  "for",
  "form",
  "list",
  "headers",
  "usemap",
  "popovertarget",
  "commandfor",
  "anchor",
  "itemref",
  "aria-activedescendant",
  "aria-controls",
  "aria-describedby",
  "aria-details",
  "aria-errormessage",
  "aria-flowto",
  "aria-labelledby",
  "aria-owns",
]);
const XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";

// An image's address as the note wrote it, for the image that the page loads only from the notes folder.
const imageAddresses = new WeakMap<Element, string>();

const purify = DOMPurify(window);
purify.addHook("uponSanitizeAttribute", (node, attribute) => {
  const { attrName: name, attrValue: value } = attribute;
  if (name === "src" && node.localName === "img") imageAddresses.set(node, value);
  if (name === "class") attribute.attrValue = ownClasses(value);
  if (dropped(node, name, attribute.attrValue)) attribute.keepAttr = false;
});
// A web or mail link opens outside, never in place of the application page, and the page it opens gets no hold on this one.
purify.addHook("afterSanitizeAttributes", (node) => {
  if (node.localName === "img") placeImageAddress(node);
  if (!LINK_ELEMENTS.has(node.localName)) return;
  const href = node.getAttribute("href") ?? node.getAttributeNS(XLINK_NAMESPACE, "href");
  if (href === null || !opensOutside(href)) return;
  node.setAttribute("target", "_blank");
  node.setAttribute("rel", "noopener noreferrer");
});

/** The HTML of a card's markdown with nothing left that runs, fetches, navigates by itself or takes the application's names. */
export function sanitizeCardHtml(html: string): string {
  return purify.sanitize(html, {
    FORBID_TAGS: FILTERED_TAGS,
    FORBID_ATTR: FILTERED_ATTRIBUTES,
    // data-* too: the feed finds its cards by data-snippet-key.
    ALLOW_DATA_ATTR: false,
    // A name ("location", "cookie") could shadow the document's own properties; "user-content-" goes before each.
    SANITIZE_NAMED_PROPS: true,
  });
}

// Only a data image loads as written. One of the notes folder is read by the card (`data-folder-image`), and any
// other keeps its address only for its placeholder (`data-address`): the page's own address would resolve it
// against the application, not the folder.
function placeImageAddress(image: Element): void {
  const address = imageAddresses.get(image);
  if (address === undefined) return;
  if (image.hasAttribute("src") && /^\s*data:/iu.test(address)) return;
  image.removeAttribute("src");
  const path = folderImagePath(address);
  if (path !== null) image.setAttribute("data-folder-image", path);
  image.setAttribute("data-address", address);
}

function dropped(node: Element, name: string, value: string): boolean {
  if (name === "id" || ID_REFERENCES.has(name) || (name === "class" && value === "")) return true;
  if (HREF_ATTRIBUTES.has(name)) return !LINK_ELEMENTS.has(node.localName);
  return fetchesFromElsewhere(node, name, value);
}

function ownClasses(value: string): string {
  return value
    .split(/\s+/u)
    .filter((name) => OWN_CLASS.test(name))
    .join(" ");
}
