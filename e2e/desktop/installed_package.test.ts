import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDirect, makeHome, pressKeysUntil } from "./desktop_app.ts";
import { SCREENSHOTS } from "./paths.ts";
import { releaseVersion } from "../../tools/release_version.ts";
import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

const CMAKE_BUILD = fileURLToPath(new URL("../../build/cmake", import.meta.url));
const PACKAGE = fileURLToPath(new URL(`../../build/velumark_${releaseVersion()}_amd64.deb`, import.meta.url));
const METAINFO = "usr/share/metainfo/app.velumark.Velumark.metainfo.xml";
const DESKTOP_ENTRY = "usr/share/applications/app.velumark.desktop";
// Installing for real takes the system's package manager, which only root may drive.
const asRoot = process.getuid?.() === 0;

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

  it("recommends the dictionary that spell checking falls back to first, then those of common locales", async () => {
    const recommends = (await run("dpkg-deb", ["--field", PACKAGE, "Recommends"])).trim().split(", ");
    expect(recommends[0]).toBe("hunspell-en-us");
    expect(recommends).toEqual(expect.arrayContaining(["hunspell-de-de", "hunspell-fr", "hunspell-es"]));
  });

  it("installs a binary whose every shared library resolves", async () => {
    const libraries = await run("ldd", [join(root, "usr/bin/velumark")]);
    expect(libraries).toContain("libwebkit2gtk-4.1.so.0");
    expect(libraries).not.toContain("not found");
  });

  it("installs the desktop entry, the metainfo and the icon at every hicolor size", async () => {
    const entry = await readFile(join(root, DESKTOP_ENTRY), "utf8");
    for (const line of [
      "Name=Velumark",
      "Exec=velumark",
      "Icon=app.velumark",
      "Categories=Office;TextEditor;Utility;",
    ]) {
      expect(entry.split("\n")).toContain(line);
    }
    expect(entry).toMatch(/^Comment=\S/m);
    const metainfo = await readFile(join(root, METAINFO), "utf8");
    expect(metainfo).toContain('<launchable type="desktop-id">app.velumark.desktop</launchable>');
    for (const size of [16, 32, 48, 128, 256, 512]) {
      const icon = join(root, `usr/share/icons/hicolor/${size}x${size}/apps/app.velumark.png`);
      expect(await run("identify", ["-format", "%wx%h", icon])).toBe(`${size}x${size}`);
    }
  });

  it("passes Debian's and AppStream's own checkers", async () => {
    // Fails on any error or warning; lintian prints every tag it found either way.
    const tags = await run("lintian", ["--fail-on", "error,warning", "--tag-display-limit", "0", PACKAGE]);
    expect(tags.split("\n").filter((line) => /^[EW]: /u.test(line))).toEqual([]);
    await run("appstreamcli", ["validate", "--no-net", join(root, METAINFO)]);
    const entry = await run("desktop-file-validate", [join(root, DESKTOP_ENTRY)]);
    expect(entry.split("\n").filter((line) => /: (error|warning): /u.test(line))).toEqual([]);
  });

  it("documents itself: copyright, changelog and man page where Debian looks for them", async () => {
    const copyright = await readFile(join(root, "usr/share/doc/velumark/copyright"), "utf8");
    expect(copyright).toMatch(
      /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/$/mu,
    );
    expect(copyright).toContain("Copyright: 2026 The Velumark authors\nLicense: Expat\n Permission is hereby granted");
    const changelog = await run("zcat", [join(root, "usr/share/doc/velumark/changelog.gz")]);
    expect(changelog.split("\n")[0]).toBe(`velumark (${releaseVersion()}) stable; urgency=medium`);
    const manual = await run("man", ["-l", join(root, "usr/share/man/man1/velumark.1.gz")], {
      env: { ...process.env, MANWIDTH: "80" },
    });
    for (const heading of ["NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILES", "EXIT STATUS"])
      expect(manual).toMatch(new RegExp(`^${heading}$`, "mu"));
    expect(manual).toContain("101");
  });

  it("starts the packaged binary into its window showing the landing page, and quits with status 0", async () => {
    if (asRoot)
      await run("apt-get", ["install", "-y", "-qq", PACKAGE], {
        env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
      });
    try {
      const app = await launchDirect(asRoot ? "/usr/bin/velumark" : join(root, "usr/bin/velumark"), home);
      expect((await xdotool(home, ["getwindowname", app.window])).trim()).toBe("Velumark");
      await mkdir(SCREENSHOTS, { recursive: true });
      const shot = join(SCREENSHOTS, "installed-package.png");
      // The window maps before the page paints: a blank web view is one flat colour, the landing page is not.
      await waitFor("the landing page to paint", async () => {
        await run("import", ["-window", app.window, shot], { env: home.env });
        const deviation = Number(
          await run("convert", [
            shot,
            "-gravity",
            "center",
            "-crop",
            "60%x60%+0+0",
            "-format",
            "%[fx:standard_deviation]",
            "info:",
          ]),
        );
        return deviation > 0.02 ? true : undefined;
      });
      expect(await pressKeysUntil(home, app.window, "ctrl+q", app.exit)).toBe(0);
    } finally {
      if (asRoot)
        await run("apt-get", ["remove", "-y", "-qq", "velumark"], {
          env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
        });
    }
  }, 180_000);
});
