import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// One browser at a time on a small machine; the tests expect `npm run build` to have run.
export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    include: ["e2e/web/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
});
