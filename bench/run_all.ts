// Runs every benchmark in turn, then prints the table; a benchmark that fails leaves its figures out and the run goes on.
// Given words, runs only the benchmarks whose names hold one of them, keeping the other benchmarks' last figures.
import { spawn } from "node:child_process";
import { rm } from "node:fs/promises";
import { PARTS_DIR } from "./paths.ts";

const STEPS: { name: string; command: string; args: string[] }[] = [
  { name: "search latency", command: "node", args: ["--max-old-space-size=6144", "build/bench/js/search_latency.js"] },
  { name: "index export", command: "node", args: ["--max-old-space-size=6144", "build/bench/js/index_export.js"] },
  {
    name: "link index build",
    command: "node",
    args: ["--max-old-space-size=6144", "build/bench/js/link_index_build.js"],
  },
  { name: "link rename", command: "node", args: ["--max-old-space-size=6144", "build/bench/js/link_rename.js"] },
  {
    name: "card rendering",
    command: "node",
    args: ["--max-old-space-size=6144", "build/bench/js/render_throughput.js"],
  },
  {
    name: "asset serving",
    command: "build/cmake/bench/velumark_bench_asset_serving",
    args: [`${PARTS_DIR}/asset_serving.json`],
  },
  { name: "start-up, bridge and reopen", command: "node", args: ["build/bench/js/desktop.js"] },
  { name: "folder listing", command: "node", args: ["build/bench/js/listing.js"] },
  { name: "save round trip", command: "node", args: ["build/bench/js/save_round_trip.js"] },
  { name: "load", command: "node", args: ["build/bench/js/load.js"] },
  { name: "editor open", command: "node", args: ["build/bench/js/editor_open.js"] },
  { name: "views at scale", command: "node", args: ["build/bench/js/views.js"] },
  { name: "pictures", command: "node", args: ["build/bench/js/images.js"] },
  { name: "report", command: "node", args: ["build/bench/js/report.js"] },
];

function runStep(command: string, args: string[]): Promise<number | null> {
  return new Promise((resolve) => {
    const child = spawn(command, args, { stdio: "inherit" });
    child.once("error", () => resolve(null));
    child.once("exit", (code) => resolve(code));
  });
}

const only = process.argv.slice(2);
const chosen = (name: string): boolean =>
  only.length === 0 || name === "report" || only.some((word) => name.includes(word));
if (only.length === 0) await rm(PARTS_DIR, { recursive: true, force: true });
const failed: string[] = [];
for (const { name, command, args } of STEPS.filter((step) => chosen(step.name))) {
  console.log(`\n== ${name}`);
  const started = Date.now();
  const code = await runStep(command, args);
  if (code !== 0) failed.push(name);
  console.log(
    `== ${name}: ${code === 0 ? "done" : `failed (${code})`} in ${((Date.now() - started) / 1000).toFixed(0)} s`,
  );
}
if (failed.length > 0) {
  console.error(`\nFailed: ${failed.join(", ")}`);
  process.exitCode = 1;
}
