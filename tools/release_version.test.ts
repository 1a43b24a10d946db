import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { releaseVersion } from "./release_version.ts";

const fromRoot = (path: string): string => readFileSync(new URL(`../${path}`, import.meta.url), "utf8");

describe("the release version", () => {
  it("is the one the npm package carries", () => {
    expect((JSON.parse(fromRoot("package.json")) as { version: string }).version).toBe(releaseVersion());
  });

  it("is taken by every place that shows it, none writing its own", () => {
    const places = [
      "shell/app_config.hpp",
      "packaging/app.velumark.Velumark.metainfo.xml.in",
      "ui/app_version.ts",
      "ui/assets/index.html",
      "CMakeLists.txt",
    ];
    for (const place of places) expect(fromRoot(place), place).not.toContain(releaseVersion());
  });
});
