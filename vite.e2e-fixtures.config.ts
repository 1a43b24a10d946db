import { svelte } from "@sveltejs/vite-plugin-svelte";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { releaseVersionDefine } from "./tools/release_version.ts";

const fromRoot = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// Test-only: one classic script the end-to-end suites load into a page; never part of build/ui, which ships.
export default defineConfig({
  publicDir: false,
  define: releaseVersionDefine(),
  // The views' styles travel inside the script, which is all a test page loads.
  plugins: [svelte({ configFile: false, emitCss: false })],
  build: {
    outDir: fromRoot("build/e2e-fixtures"),
    emptyOutDir: true,
    minify: false,
    lib: {
      entry: fromRoot("e2e/fixtures/fixtures.ts"),
      formats: ["iife"],
      name: "velumarkFixtures",
      fileName: () => "fixtures.js",
    },
  },
});
