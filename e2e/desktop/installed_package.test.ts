import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDirect, makeHome, pressKeysUntil } from "./desktop_app.ts";
import { SCREENSHOTS } from "./paths.ts";
import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const CMAKE_BUILD = fileURLToPath(new URL("../../build/cmake", import.meta.url));
const PACKAGE = fileURLToPath(new URL("../../build/velumark_1.1.0_amd64.deb", import.meta.url));

let root: string;
let home: TestHome;

// The package as `make package` builds it, unpacked into a fresh root: what a user's machine would hold.
beforeAll(async () => {
  await run("cpack", [], { cwd: CMAKE_BUILD });
  root = await mkdtemp(join(tmpdir(), "velumark-root-"));
  await run("dpkg-deb", ["-x", PACKAGE, root]);
  home = await makeHome();
}, 180_000);

afterAll(async () => {
  await home.remove();
  await rm(root, { recursive: true, force: true });
});

describe("the installed package", () => {
  it("declares the web view and brotli among its runtime dependencies", async () => {
    const depends = await run("dpkg-deb", ["--field", PACKAGE, "Depends"]);
    for (const name of ["libwebkit2gtk-4.1-0", "libbrotli1", "libgtk-3-0", "libc6"]) expect(depends).toContain(name);
  });

  it("installs a binary whose every shared library resolves", async () => {
    const libraries = await run("ldd", [join(root, "usr/bin/velumark")]);
    expect(libraries).toContain("libwebkit2gtk-4.1.so.0");
    expect(libraries).not.toContain("not found");
  });

  it("installs the desktop entry, the metainfo and the icon at every hicolor size", async () => {
    const entry = await readFile(join(root, "usr/share/applications/app.velumark.desktop"), "utf8");
    for (const line of ["Name=Velumark", "Exec=velumark", "Icon=app.velumark", "Categories=Office;TextEditor;"]) {
      expect(entry.split("\n")).toContain(line);
    }
    expect(entry).toMatch(/^Comment=\S/m);
    const metainfo = await readFile(join(root, "usr/share/metainfo/app.velumark.metainfo.xml"), "utf8");
    expect(metainfo).toContain("<launchable type=\"desktop-id\">app.velumark.desktop</launchable>");
    for (const size of [16, 32, 48, 128, 256, 512]) {
      const icon = join(root, `usr/share/icons/hicolor/${size}x${size}/apps/app.velumark.png`);
      expect(await run("identify", ["-format", "%wx%h", icon])).toBe(`${size}x${size}`);
    }
  });

  it("starts the installed binary into its window showing the landing page", async () => {
    const app = await launchDirect(join(root, "usr/bin/velumark"), home);
    expect((await xdotool(home, ["getwindowname", app.window])).trim()).toBe("Velumark");
    await mkdir(SCREENSHOTS, { recursive: true });
    const shot = join(SCREENSHOTS, "installed-package.png");
    // The window maps before the page paints: a blank web view is one flat colour, the landing page is not.
    await waitFor("the landing page to paint", async () => {
      await run("import", ["-window", app.window, shot], { env: home.env });
      const deviation = Number(await run("convert", [shot, "-gravity", "center", "-crop", "60%x60%+0+0", "-format", "%[fx:standard_deviation]", "info:"]));
      return deviation > 0.02 ? true : undefined;
    });
    expect(await pressKeysUntil(home, app.window, "ctrl+q", app.exit)).toBe(0);
  });
});
