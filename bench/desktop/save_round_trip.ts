// One save's round trip through the bridge on the real binary under Xvfb: fs.write_text_file naming the version
// it replaces, in turns with the same write naming none, same note, same file.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { startDisplay } from "../../e2e/desktop/display.ts";
import { makeThrowAwayHome } from "../../e2e/desktop/test_home.ts";
import { saveRows, type ResultRow } from "../results.ts";
import { summarize } from "../timing.ts";
import { launchBenchApp } from "./driven_app.ts";

const APP_PAGE = "velumark://localhost/app/";
const WRITES = { batches: 30, perBatch: 100 };
const TARGET_RATIO = 1.1;
// A note of the size the saves benchmark types at its middle.
const NOTE = `# A saved note ✓ é\n\n${"typed words, ünïcode and more ".repeat(100)}end\n`;

// Per-write times in µs, from batches of awaited writes in turns; each write names the version the last one
// left (the host tells it in the reply's header). Then one write naming a stale version, which must be refused.
const WRITE_IN_TURNS = `
  const [path, text, batches, perBatch] = args;
  const { invoke } = window.__VELUMARK__;
  const bytes = new TextEncoder().encode(text);
  const headers = { path: encodeURIComponent(path) };
  let version = "";
  const write = async (options) => {
    const reply = await invoke("fs.write_text_file", bytes, { headers: { ...headers, ...options }, withHeaders: true });
    version = reply?.headers?.["x-velumark-version"] ?? "";
  };
  const plain = () => write({});
  const checked = () => write({ options: JSON.stringify({ expectVersion: version }) });
  const batch = async (call) => {
    const start = performance.now();
    for (let i = 0; i < perBatch; i++) await call();
    return ((performance.now() - start) * 1000) / perBatch;
  };
  await batch(plain);
  const versioned = version !== "";
  await batch(checked);
  const ours = [];
  const reference = [];
  for (let b = 0; b < batches; b++) {
    ours.push(await batch(checked));
    reference.push(await batch(plain));
  }
  const stale = await invoke("fs.write_text_file", bytes, {
    headers: { ...headers, options: JSON.stringify({ expectVersion: "1.1.1" }) },
  }).then(() => "written", (error) => String(error));
  return { ours, reference, versioned, stale };
`;

interface InTurns {
  ours: number[];
  reference: number[];
  /** Whether the host told the written file's version. */
  versioned: boolean;
  /** What the write naming a stale version came to. */
  stale: string;
}

const display = await startDisplay();
const home = await makeThrowAwayHome(display.name);
const rows: ResultRow[] = [];
try {
  const folder = join(home.path, "Notes");
  await mkdir(folder, { recursive: true });
  const path = join(folder, "2027-01-01 Saved.md");
  await writeFile(path, NOTE);
  const app = await launchBenchApp(home);
  try {
    await app.session.navigate(APP_PAGE);
    const timed = await app.runLong<InTurns>(WRITE_IN_TURNS, path, NOTE, WRITES.batches, WRITES.perBatch);
    const written = (await readFile(path, "utf8")) === NOTE;
    const ours = summarize(timed.ours);
    const reference = summarize(timed.reference);
    const refused = timed.stale.includes("the file changed on disk since it was read");
    const checks = `stale version refused: ${refused ? "yes" : `NO (${timed.stale})`}; the note byte for byte after: ${written ? "yes" : "NO"}`;
    rows.push({
      id: "bridge-round-trip-save-version-check",
      figure: `one save's round trip, fs.write_text_file of a ${(Buffer.byteLength(NOTE) / 1024).toFixed(1)} kB note naming the version it replaces`,
      unit: "µs",
      ours,
      reference: { name: "the same write naming no version", value: reference },
      target: {
        text: `≤ ${TARGET_RATIO}× the write without the check`,
        met: timed.versioned && refused && written && ours.median <= TARGET_RATIO * reference.median,
      },
      note: timed.versioned
        ? `${WRITES.batches} batches of ${WRITES.perBatch} awaited writes of one file, in turns; ${checks}`
        : `the host tells no version: it has no version check (the "ours" column writes naming an empty version); ${checks}`,
    });
    console.log(`save round trip: ${ours.median.toFixed(0)} µs checked, ${reference.median.toFixed(0)} µs without`);
  } finally {
    await app.quit();
  }
} finally {
  await saveRows("save-round-trip", rows);
  await home.remove();
  await display.close();
}
