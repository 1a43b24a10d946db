// The program uses no network: a remote image in a note would tell a server that the note was opened.

// Attributes the browser fetches by itself, without a click (an href stays only on a link, which fetches when followed).
const FETCHING_ATTRIBUTES = new Set(["src", "srcset", "poster", "background"]);
const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

/** Whether an attribute of a note's element would make the browser fetch from another origin by itself. */
export function fetchesFromElsewhere(node: Element, name: string, value: string): boolean {
  // SVG reads its paint, clip, mask, marker and filter attributes as CSS, whose url() may name another document.
  if (node.namespaceURI === SVG_NAMESPACE && cssReferencesElsewhere(value)) return true;
  if (!FETCHING_ATTRIBUTES.has(name)) return false;
  return urlsOf(name, value).some(isElsewhere);
}

// Only references into the note itself ("#id") stay; a CSS escape could spell url( in disguise.
function cssReferencesElsewhere(value: string): boolean {
  if (value.includes("\\") && value.includes("(")) return true;
  return [...value.matchAll(/url\(\s*(['"]?)(.*?)\1\s*\)/gisu)].some(([, , target]) => !(target ?? "").startsWith("#"));
}

// A srcset lists candidates "url descriptor, ..."; splitting a data URL at its comma only adds harmless relative pieces.
function urlsOf(attribute: string, value: string): string[] {
  if (attribute !== "srcset") return [value];
  return value.split(",").map((candidate) => candidate.trim().split(/\s+/)[0] ?? "");
}

// Compared by scheme and host, since a custom scheme's origin is opaque ("null") for every page on it.
function isElsewhere(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value, location.href);
  } catch {
    return false;
  }
  return url.protocol !== "data:" && (url.protocol !== location.protocol || url.host !== location.host);
}
