import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// The real binary under one Xvfb display, one application at a time; `make build` must have run.
export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    include: ["e2e/desktop/**/*.test.ts"],
    environment: "node",
    globalSetup: ["e2e/desktop/global_setup.ts"],
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
