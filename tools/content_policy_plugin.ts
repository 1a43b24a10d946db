import { createHash } from "node:crypto";
import type { Plugin, Rollup } from "vite";

type OutputChunk = Rollup.OutputChunk;

/** Where the page may reach besides its own script: its own assets, in-memory images, and the host's request channel. */
const DIRECTIVES = [
  "default-src 'none'",
  // CodeMirror and the views set style attributes and sheets at run time; styles fetch nothing the next lines allow not.
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' blob: data:",
  "font-src 'self' data:",
  "connect-src velumark://localhost/ipc/",
  "manifest-src 'self'",
  "frame-src 'none'",
  "worker-src 'none'",
  "object-src 'none'",
  "media-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
];

/** The policy for a page whose only scripts are those of `digests` ("sha256-…" as in a script's integrity). */
export function contentPolicy(digests: readonly string[]): string {
  return [`script-src ${digests.map((digest) => `'${digest}'`).join(" ")}`, ...DIRECTIVES].join("; ");
}

function digestOf(text: string): string {
  return "sha256-" + createHash("sha256").update(text).digest("base64");
}

// The page's own inline classic scripts (no attributes): each runs by the digest of its text, as written.
function inlineScripts(html: string): string[] {
  return [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1] ?? "");
}

function isChunk(item: OutputChunk | Rollup.OutputAsset): item is OutputChunk {
  return item.type === "chunk";
}

function withPolicy(html: string, base: string, chunks: OutputChunk[]): string {
  const entry = chunks.find((chunk) => chunk.isEntry);
  if (entry === undefined) throw new Error("the page has no entry script");
  // The engine's policy check passes a chunk's own imports only once the chunk is in the page: the entry always is,
  // and so is what the entry starts before any other chunk can load.
  const inPage = new Set([entry.fileName, ...entry.dynamicImports]);
  for (const chunk of chunks) {
    const shared = chunk.imports.filter((name) => !inPage.has(name));
    if (shared.length > 0)
      throw new Error(`${chunk.fileName} imports ${shared.join(", ")}, which the page's policy would block`);
  }
  const integrity = Object.fromEntries(chunks.map((chunk) => [base + chunk.fileName, digestOf(chunk.code)]));
  const importMap = JSON.stringify({ integrity });
  const digests = [...Object.values(integrity), digestOf(importMap), ...inlineScripts(html).map(digestOf)].sort();
  const policy = `<meta http-equiv="Content-Security-Policy" content="${contentPolicy(digests)}">`;
  return html
    .replace(/<meta charset="UTF-8">/, (charset) => `${charset}\n  ${policy}`)
    .replace(
      /<script type="module" /,
      `<script type="importmap">${importMap}</script>\n  <script type="module" integrity="${integrity[base + entry.fileName]}" `,
    );
}

/**
 * Vite plugin that gives the application page its content policy: a script runs only by its digest (the entry by
 * its integrity attribute, every chunk it imports by the import map's, an inline script by its text's), and nothing
 * is fetched from outside the app.
 */
export function contentPolicyPlugin(): Plugin {
  let base = "/";
  return {
    name: "velumark-content-policy",
    apply: "build",
    enforce: "post",
    config: () => ({ build: { modulePreload: false } }),
    configResolved(config) {
      base = config.base;
    },
    // Late, once every chunk's code is final: the page is rewritten in the bundle before it is written out.
    generateBundle: {
      order: "post",
      handler(_options, bundle) {
        const page = bundle["index.html"];
        if (page?.type !== "asset") throw new Error("the build has no application page");
        page.source = withPolicy(String(page.source), base, Object.values(bundle).filter(isChunk));
      },
    },
  };
}
