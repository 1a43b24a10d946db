import { resolve } from "node:path";

// The benchmarks run bundled from build/bench/js, so paths start at the repository root, where npm and make run them.
const fromRoot = (path: string): string => resolve(process.cwd(), path);

/** Where each benchmark leaves its rows for the report. */
export const PARTS_DIR = fromRoot("build/bench/parts");
/** The table of the last run. */
export const RESULTS = fromRoot("build/bench/results.md");
/** The test flavour of the application, which WebKitWebDriver may drive. */
export const TEST_APP_BINARY = fromRoot("build/test/velumark");
/** The end-to-end fixture bundle (`npm run build:e2e-fixtures`). */
export const FIXTURES_BUNDLE = fromRoot("build/e2e-fixtures/fixtures.js");
/** The C++ readdir + stat loop (and read of a cached index), the floor of listing and reopening a folder. */
export const FS_FLOOR = fromRoot("build/cmake/bench/velumark_bench_fs_floor");
/** The host's reply to fs.list_notes and to fs.read_dir, built for one folder through the file service. */
export const LISTING_REPLY = fromRoot("build/cmake/bench/velumark_bench_listing_reply");
/** An empty page in a plain web view window, the floor for the application's memory and start-up. */
export const EMPTY_PAGE = fromRoot("build/cmake/bench/velumark_bench_empty_page");
