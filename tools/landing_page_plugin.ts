import { copyFile, mkdir, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Plugin } from "vite";

/**
 * Vite plugin that empties `outDir` before the build and afterwards puts the landing page, with the release
 * `version` in place of each "%VELUMARK_VERSION%", and the icons at its root.
 */
export function landingPagePlugin(landingPage: string, iconsDir: string, outDir: string, version: string): Plugin {
  return {
    name: "velumark-landing-page",
    apply: "build",
    async buildStart() {
      // The app build empties only its own sub-folder; stale root files must go too.
      await rm(outDir, { recursive: true, force: true });
    },
    async closeBundle() {
      await mkdir(outDir, { recursive: true });
      const page = await readFile(landingPage, "utf8");
      await writeFile(join(outDir, "index.html"), page.replaceAll("%VELUMARK_VERSION%", version));
      for (const icon of await readdir(iconsDir)) {
        await copyFile(join(iconsDir, icon), join(outDir, icon));
      }
    },
  };
}
