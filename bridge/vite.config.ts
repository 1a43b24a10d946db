import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const fromRoot = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// The shell injects this file as a classic script, so it must be one self-contained IIFE.
// Not minified: the minifier would turn the token's double-quoted literal into a template literal.
export default defineConfig({
  publicDir: false,
  build: {
    outDir: fromRoot("../build/bridge"),
    emptyOutDir: true,
    minify: false,
    lib: {
      entry: fromRoot("install_bridge.ts"),
      formats: ["iife"],
      name: "velumarkBridge",
      fileName: () => "bridge.js",
    },
  },
});
