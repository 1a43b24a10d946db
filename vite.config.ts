import { svelte } from "@sveltejs/vite-plugin-svelte";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { contentPolicyPlugin } from "./tools/content_policy_plugin.ts";
import { landingPagePlugin } from "./tools/landing_page_plugin.ts";
import { releaseVersion, releaseVersionDefine } from "./tools/release_version.ts";

const fromRoot = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// The application page is built under /app/; its icons come from the public dir, so they land beside it.
export default defineConfig({
  root: fromRoot("ui/assets/app"),
  base: "/app/",
  publicDir: fromRoot("ui/assets/icons"),
  define: releaseVersionDefine(),
  plugins: [
    svelte({ configFile: false }),
    contentPolicyPlugin(),
    landingPagePlugin(
      fromRoot("ui/assets/index.html"),
      fromRoot("ui/assets/icons"),
      fromRoot("build/ui"),
      releaseVersion(),
    ),
  ],
  build: {
    // One style sheet, in the page's head: the frame it paints before any script ran is drawn with it.
    cssCodeSplit: false,
    outDir: fromRoot("build/ui/app"),
    emptyOutDir: true,
  },
});
