import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const VERSION_FILE = fileURLToPath(new URL("../cmake/version.cmake", import.meta.url));

/** The release version as cmake/version.cmake gives it to the build, so the interface shows the same one. */
export function releaseVersion(): string {
  const found = /^set\(VELUMARK_VERSION (\d+\.\d+\.\d+)\)$/mu.exec(readFileSync(VERSION_FILE, "utf8"));
  if (!found?.[1]) throw new Error(`${VERSION_FILE} sets no VELUMARK_VERSION`);
  return found[1];
}

/** What every bundle of the interface defines, so that the page shows the release it was built from. */
export function releaseVersionDefine(): Record<string, string> {
  return { __VELUMARK_VERSION__: JSON.stringify(releaseVersion()) };
}
