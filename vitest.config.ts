import { svelte } from "@sveltejs/vite-plugin-svelte";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { releaseVersionDefine } from "./tools/release_version.ts";

// Unit tests sit beside their code; the end-to-end suites have configs of their own.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  define: releaseVersionDefine(),
  plugins: [svelte({ configFile: false })],
  // Tests in jsdom mount components, which takes the browser build of Svelte.
  resolve: { conditions: ["browser"] },
  test: {
    include: ["{bridge,ui,notes,search,state,tools}/**/*.test.ts"],
    exclude: ["e2e/**", "node_modules/**", "build/**"],
    environment: "node",
    setupFiles: ["ui/markdown_editor/range_geometry_polyfill.ts"],
  },
});
