/** Puts each table in a box of its own that scrolls sideways, so a wide table never widens its card. */
export function boxTables(root: DocumentFragment): void {
  for (const table of root.querySelectorAll("table")) {
    const box = table.ownerDocument.createElement("div");
    box.className = "table-box";
    table.replaceWith(box);
    box.append(table);
  }
}
