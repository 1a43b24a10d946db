import DOMPurify from "dompurify";
import { opensOutside } from "../state/index.ts";
import { fetchesFromElsewhere } from "./fetches_elsewhere.ts";

// The markdown's tag filter turns these into text already; removing them here too keeps the sanitizer whole by itself.
const FILTERED_TAGS = ["title", "textarea", "style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext"];
// CSS can fetch from anywhere (url(), image-set()); GitHub drops style attributes too.
const FILTERED_ATTRIBUTES = ["style"];
// Only a link is a link: an href elsewhere (MathML's, SVG's image) would navigate or fetch without one.
const LINK_ELEMENTS = new Set(["a", "area"]);
const HREF_ATTRIBUTES = new Set(["href", "xlink:href"]);
const XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";

const purify = DOMPurify(window);
purify.addHook("uponSanitizeAttribute", (node, attribute) => {
  if (dropped(node, attribute.attrName, attribute.attrValue)) attribute.keepAttr = false;
});
// A web or mail link opens outside, never in place of the application page, and the page it opens gets no hold on this one.
purify.addHook("afterSanitizeAttributes", (node) => {
  if (!LINK_ELEMENTS.has(node.localName)) return;
  const href = node.getAttribute("href") ?? node.getAttributeNS(XLINK_NAMESPACE, "href");
  if (href === null || !opensOutside(href)) return;
  node.setAttribute("target", "_blank");
  node.setAttribute("rel", "noopener noreferrer");
});

/** The HTML of a card's markdown with nothing left that runs or fetches by itself. */
export function sanitizeCardHtml(html: string): string {
  return purify.sanitize(html, { FORBID_TAGS: FILTERED_TAGS, FORBID_ATTR: FILTERED_ATTRIBUTES });
}

function dropped(node: Element, name: string, value: string): boolean {
  if (HREF_ATTRIBUTES.has(name)) return !LINK_ELEMENTS.has(node.localName);
  return fetchesFromElsewhere(node, name, value);
}
