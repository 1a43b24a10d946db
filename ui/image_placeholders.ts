/**
 * Shows each image that the page will not load (its address was elsewhere, or is no picture of the notes folder)
 * as a quiet box holding its alternative text and its address, instead of the browser's broken-image glyph.
 * Images of the notes folder are left for the card to read.
 */
export function placeUnloadedImages(root: DocumentFragment): void {
  for (const image of root.querySelectorAll("img:not([src]):not([srcset]):not([data-folder-image])")) {
    // A picture's image loads what the picture's sources name.
    if (image.parentElement?.localName === "picture") continue;
    image.replaceWith(imagePlaceholder(image));
  }
}

/** The quiet box that stands for `image`: its alternative text, its address when it had one, its title. */
export function imagePlaceholder(image: Element): HTMLSpanElement {
  const placeholder = image.ownerDocument.createElement("span");
  placeholder.className = "image-placeholder";
  placeholder.textContent = image.getAttribute("alt") ?? "";
  const address = image.getAttribute("data-address");
  if (address !== null && address !== "") {
    const shown = image.ownerDocument.createElement("span");
    shown.className = "image-address";
    shown.textContent = address;
    placeholder.append(placeholder.textContent === "" ? "" : " ", shown);
  }
  const title = image.getAttribute("title");
  if (title !== null) placeholder.title = title;
  return placeholder;
}
