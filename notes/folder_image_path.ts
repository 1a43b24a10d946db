// A scheme ("file:", "http:", "C:") names no file of the notes folder.
const SCHEME = /^[a-z][a-z\d+.-]*:/iu;

/**
 * The path inside the notes folder ("attachments/a b.png") that an image's address names, with its
 * percent-escapes decoded; null for an address that is no plain relative path there: one with a scheme,
 * an absolute one, or one with a ".." that could climb out.
 */
export function folderImagePath(address: string): string | null {
  const trimmed = address.trim().replace(/^<(.*)>$/su, "$1");
  if (trimmed === "" || SCHEME.test(trimmed) || trimmed.startsWith("/") || trimmed.includes("\\")) return null;
  // A query or fragment means nothing to a file.
  const path = trimmed.replace(/[?#].*$/su, "");
  const names: string[] = [];
  for (const encoded of path.split("/")) {
    let name: string;
    try {
      name = decodeURIComponent(encoded);
    } catch {
      return null;
    }
    if (name === "..") return null;
    if (/[/\\\0]/u.test(name)) return null;
    if (name !== "" && name !== ".") names.push(name);
  }
  return names.length === 0 ? null : names.join("/");
}
