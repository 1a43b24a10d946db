/**
 * Shows each image that the page will not load (the sanitizer took its address, which was elsewhere) as a quiet
 * box holding its alternative text, instead of the browser's broken-image glyph.
 */
export function placeUnloadedImages(root: DocumentFragment): void {
  for (const image of root.querySelectorAll("img:not([src]):not([srcset])")) {
    // A picture's image loads what the picture's sources name.
    if (image.parentElement?.localName === "picture") continue;
    const placeholder = image.ownerDocument.createElement("span");
    placeholder.className = "image-placeholder";
    placeholder.textContent = image.getAttribute("alt") ?? "";
    const title = image.getAttribute("title");
    if (title !== null) placeholder.title = title;
    image.replaceWith(placeholder);
  }
}
