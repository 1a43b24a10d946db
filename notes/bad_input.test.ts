import { createHash } from "node:crypto";
import { readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { hostVersion, installFsBridge, type FsBridgeDouble } from "./fs_bridge_test_support.ts";
import { parseSnippetFileName, snippetKey, splitSnippetKey } from "./snippet.ts";
import { SnippetService } from "./snippet_service.ts";
import { getStorage } from "./storage.ts";

let host: FsBridgeDouble;
let service: SnippetService;

const NEIGHBOURS: Record<string, string> = {
  "2024-05-01 Plan.md": "the plan\r\nwith CRLF",
  "2024-05-02 Trip.md": "",
};

/** Every file of the folder as name → SHA-256 of its bytes. */
async function hashes(): Promise<Record<string, string>> {
  const names = (await readdir(host.folder)).sort();
  return Object.fromEntries(
    await Promise.all(
      names.map(async (name) => [
        name,
        createHash("sha256")
          .update(await readFile(join(host.folder, name)))
          .digest("hex"),
      ]),
    ),
  );
}

// Bytes a random generator would give, fixed so a failure can be replayed: NULs, stray continuation bytes, 0xFF.
function binaryBytes(): Uint8Array {
  const bytes = new Uint8Array(4096);
  let seed = 7;
  for (let i = 0; i < bytes.length; i++) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    bytes[i] = i % 16 === 0 ? 0 : seed >>> 24;
  }
  return bytes;
}

beforeEach(async () => {
  host = await installFsBridge();
  await getStorage();
  service = new SnippetService(host.folder);
  await Promise.all(Object.entries(NEIGHBOURS).map(([name, text]) => writeFile(join(host.folder, name), text)));
});

afterEach(async () => {
  await host.remove();
});

describe("notes whose bytes are not plain UTF-8 text", () => {
  const bad = { date: "2024-05-03", title: "Odd" };
  const file = "2024-05-03 Odd.md";

  it.each([
    {
      kind: "Latin-1 text",
      bytes: Uint8Array.from([0x63, 0x61, 0x66, 0xe9, 0x0a]),
      text: "caf\uFFFD\n",
      exact: false,
    },
    {
      kind: "a truncated UTF-8 sequence at the end",
      bytes: Uint8Array.from([0x6f, 0x6b, 0xe2, 0x9c]),
      text: "ok\uFFFD",
      exact: false,
    },
    {
      kind: "random binary bytes",
      bytes: binaryBytes(),
      text: new TextDecoder().decode(binaryBytes()),
      exact: false,
    },
    {
      kind: "NULs between ASCII",
      bytes: Uint8Array.from([0x61, 0x00, 0x00, 0x62]),
      text: "a\0\0b",
      exact: true,
    },
    {
      kind: "a byte-order mark",
      bytes: Uint8Array.from([0xef, 0xbb, 0xbf, 0x23, 0x20, 0x48, 0x69]),
      text: "# Hi",
      exact: true,
    },
    {
      kind: "a byte-order mark and CR LF line ends",
      bytes: Uint8Array.from([0xef, 0xbb, 0xbf, 0x61, 0x0d, 0x0a, 0x62]),
      text: "a\nb",
      exact: true,
    },
    { kind: "no bytes at all", bytes: new Uint8Array(), text: "", exact: true },
  ])(
    "$kind: reads as the decoded text (exact: $exact); a rename of an inexact one is refused, and no file changes",
    async ({ bytes, text, exact }) => {
      await writeFile(join(host.folder, file), bytes);
      const before = await hashes();

      expect(await service.readSnippetText(bad)).toEqual({
        text,
        exact,
        version: await hostVersion(join(host.folder, file)),
      });
      const renamed = await service.renameSnippet(bad, bad.date, "Renamed").then(
        () => "renamed",
        (error: Error) => error.message,
      );

      if (exact) {
        expect(renamed).toBe("renamed");
        const { [file]: old, ...others } = before;
        expect(old).toBeDefined();
        // Every byte moves as it was, CR LF line ends included; the new file is written, so it has no mark.
        const mark = [0xef, 0xbb, 0xbf].every((byte, i) => bytes[i] === byte);
        const moved = mark ? createHash("sha256").update(bytes.subarray(3)).digest("hex") : old;
        expect(await hashes()).toEqual({ ...others, "2024-05-03 Renamed.md": moved });
      } else {
        expect(renamed).toBe('Cannot rename "2024-05-03 Odd.md": the file is not valid UTF-8 text');
        expect(await hashes()).toEqual(before);
      }
    },
  );
});

describe("titles at the file name's limits and with unusual characters", () => {
  const plan = { date: "2024-05-01", title: "Plan" };

  it.each([
    {
      kind: "300 ASCII letters",
      title: "a".repeat(300),
      outcome: "Title is too long: its file name would take 314 bytes, and at most 255 fit",
    },
    {
      kind: "61 emoji (244 bytes)",
      title: "🚀".repeat(61),
      outcome: "Title is too long: its file name would take 258 bytes, and at most 255 fit",
    },
    {
      kind: "242 ASCII letters, one byte over",
      title: "b".repeat(242),
      outcome: "Title is too long: its file name would take 256 bytes, and at most 255 fit",
    },
    { kind: "241 ASCII letters, the longest that fits", title: "c".repeat(241), outcome: "renamed" },
    { kind: "emoji", title: "Launch 🚀 day 🎉", outcome: "renamed" },
    { kind: "right-to-left text", title: "שלום עולם", outcome: "renamed" },
    { kind: "a vertical bar", title: "Plan | budget", outcome: "renamed" },
    { kind: "hash signs", title: "#1 # heading", outcome: "renamed" },
  ])("$kind: $outcome", async ({ title, outcome }) => {
    const before = await hashes();
    const result = await service.renameSnippet(plan, plan.date, title).then(
      () => "renamed",
      (error: Error) => error.message,
    );
    expect(result).toBe(outcome);

    const { "2024-05-01 Plan.md": planHash, ...others } = before;
    if (outcome !== "renamed") {
      expect(await hashes()).toEqual(before);
      return;
    }
    // The text moved whole, the other notes stayed, and the listing gives the title back as typed.
    const name = `2024-05-01 ${title}.md`;
    expect(await hashes()).toEqual({ ...others, [name]: planHash });
    const listed = (await service.listSnippetRecords()).find((record) => record.date === plan.date);
    expect(listed?.title).toBe(title);
    expect(parseSnippetFileName(name, 0)?.title).toBe(title);
    expect(splitSnippetKey(snippetKey({ date: plan.date, title }))).toEqual({ date: plan.date, title });
  });
});
