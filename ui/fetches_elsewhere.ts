// The program uses no network: a remote image in a note would tell a server that the note was opened.

// Attributes the browser fetches by itself, without a click.
const FETCHING_ATTRIBUTES = new Set(["src", "srcset", "poster", "background"]);
const SVG_NAMESPACE = "http://www.w3.org/2000/svg";
// CSS calls that load what they name: url() and src() an address, image() and image-set() (prefixed too) a bare string.
const LOADING_CALL = /(?:url|src|image)[\w-]*\(/giu;
// The one load that stays: a closed url() of an element of the note itself.
const LOCAL_URL = /url\(\s*(['"]?)#[^'"()\s]*\1\s*\)/giu;

/** Whether an attribute of a note's element would make the browser fetch from another origin by itself. */
export function fetchesFromElsewhere(node: Element, name: string, value: string): boolean {
  // SVG reads its paint, clip, mask, marker and filter attributes as CSS.
  if (node.namespaceURI === SVG_NAMESPACE && cssLoadsElsewhere(value)) return true;
  if (!FETCHING_ATTRIBUTES.has(name)) return false;
  return urlsOf(name, value).some(isElsewhere);
}

// Only references into the note itself ("#id") stay; a CSS escape could spell url( in disguise, and an unclosed
// url( still loads at the end of a value.
function cssLoadsElsewhere(value: string): boolean {
  if (value.includes("\\") && value.includes("(")) return true;
  return (value.match(LOADING_CALL)?.length ?? 0) > (value.match(LOCAL_URL)?.length ?? 0);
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
