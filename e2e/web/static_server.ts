import { readFile, stat } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, resolve, sep } from "node:path";

/** A running static server; `origin` is like "http://127.0.0.1:41234". */
export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".ico": "image/vnd.microsoft.icon",
  ".json": "application/json",
};

/** Serves `root` on 127.0.0.1 with the desktop shell's path fall-backs, and each of `mounts` under its test-only URL prefix. */
export async function startStaticServer(root: string, mounts: Record<string, string> = {}): Promise<StaticServer> {
  const base = resolve(root);
  const server = createServer((request, response) => {
    void (async () => {
      const url = request.url ?? "";
      const mount = Object.entries(mounts).find(([prefix]) => url.startsWith(prefix));
      const found = mount
        ? await resolveAsset(resolve(mount[1]), url.slice(mount[0].length - 1))
        : await resolveAsset(base, url);
      if (!found) {
        response.writeHead(500, { "Content-Type": "text/plain" }).end("asset not found");
        return;
      }
      const type = CONTENT_TYPES[extname(found)] ?? "text/html";
      response.writeHead(200, { "Content-Type": type }).end(await readFile(found));
    })().catch((error: unknown) => {
      response.writeHead(500, { "Content-Type": "text/plain" }).end(String(error));
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((done, fail) => server.close((error) => (error ? fail(error) : done()))),
  };
}

// Same order as the shell: the path, path.html, path/index.html, then the landing page.
async function resolveAsset(base: string, url: string): Promise<string | undefined> {
  let path = url.split(/[?#]/)[0] ?? "";
  if (path.endsWith("/")) path = path.slice(0, -1);
  path = percentDecode(path);
  path = path === "" ? "index.html" : path.slice(1);
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, "index.html"]) {
    const file = resolve(join(base, candidate));
    if (!file.startsWith(base + sep)) continue;
    if (await isFile(file)) return file;
  }
  return undefined;
}

// Invalid UTF-8 after decoding becomes U+FFFD rather than an error.
function percentDecode(text: string): string {
  const bytes: number[] = [];
  const encoder = new TextEncoder();
  for (let i = 0; i < text.length; i++) {
    const hex = text.slice(i + 1, i + 3);
    if (text[i] === "%" && /^[0-9a-fA-F]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else {
      const codePoint = text.codePointAt(i) ?? 0;
      const char = String.fromCodePoint(codePoint);
      bytes.push(...encoder.encode(char));
      i += char.length - 1;
    }
  }
  return new TextDecoder().decode(new Uint8Array(bytes));
}

async function isFile(path: string): Promise<boolean> {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}
