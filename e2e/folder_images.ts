import { deflateSync } from "node:zlib";

/** A file the notes folder holds beside its notes: its path inside the folder and its bytes. */
export interface FolderFile {
  path: string;
  bytes: Buffer;
}

function crc32(bytes: Buffer): number {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

// A PNG of one colour: `pixel` holds one pixel's samples for the header's colour type (0 grey, 2 RGB).
function flatPng(width: number, height: number, colourType: number, pixel: readonly number[]): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, colourType, 0, 0, 0], 8);
  const row = Buffer.from([0, ...Array.from({ length: width }, () => pixel).flat()]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(Array.from({ length: height }, () => row)))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A grey PNG of `width` by `height` pixels. */
export function png(width: number, height: number): Buffer {
  return flatPng(width, height, 0, [0x80]);
}

/** A PNG of `width` by `height` pixels all of the colour `rgb`. */
export function solidPng(width: number, height: number, rgb: readonly [number, number, number]): Buffer {
  return flatPng(width, height, 2, rgb);
}

/** The pictures of the card-content folder: one beside the notes, one in a sub-folder with a space in its name. */
export const FOLDER_FILES: FolderFile[] = [
  { path: "diagram.png", bytes: png(30, 20) },
  { path: "attachments/a b.png", bytes: png(12, 7) },
  { path: "attachments/notes.png", bytes: Buffer.from("not a picture") },
];

/** The note that shows them, a missing one, one that is no image, and one whose address climbs out. */
export const FOLDER_IMAGES_NOTE = {
  title: "Folder images",
  text: "![diagram](diagram.png) ![spaced](<attachments/a b.png>) ![encoded](attachments/a%20b.png)\n\n![missing](missing.png) ![text](attachments/notes.png) ![escaping](../diagram.png)",
};

/** What the card shows: each loaded image's alt text, whether from an object URL, and its natural size. */
export const EXPECTED_FOLDER_IMAGES = {
  images: [
    ["diagram", true, 30, 20],
    ["spaced", true, 12, 7],
    ["encoded", true, 12, 7],
  ],
  placeholders: ["missing missing.png", "text attachments/notes.png", "escaping ../diagram.png"],
};

/** Page script (an async function body): waits until the folder images' card has read them, then reports them. */
export const FOLDER_IMAGES_SHOWN = `
  const body = () => [...document.querySelectorAll(".snippet-card")]
    .find((card) => card.querySelector(".card-title").textContent === ${JSON.stringify(FOLDER_IMAGES_NOTE.title)})
    ?.querySelector(".card-content");
  const deadline = Date.now() + 30000;
  while (!body() || body().querySelector(".loading") || body().querySelector("img[data-folder-image]:not([src])")) {
    if (Date.now() > deadline) return null;
    await new Promise((done) => setTimeout(done, 50));
  }
  const images = [...body().querySelectorAll("img")];
  await Promise.all(images.map((image) => image.decode().catch(() => undefined)));
  return {
    images: images.map((image) => [image.alt, image.src.startsWith("blob:"), image.naturalWidth, image.naturalHeight]),
    placeholders: [...body().querySelectorAll(".image-placeholder")].map((element) => element.textContent),
  };
`;
