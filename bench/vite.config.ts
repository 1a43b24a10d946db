import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const fromRoot = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// Benchmarks run in Node: each entry is bundled with its TypeScript sources, libraries stay external.
export default defineConfig({
  publicDir: false,
  build: {
    ssr: true,
    outDir: fromRoot("../build/bench/js"),
    emptyOutDir: true,
    target: "node20",
    rollupOptions: {
      input: {
        search_latency: fromRoot("search_latency.ts"),
        index_export: fromRoot("index_export.ts"),
        link_index_build: fromRoot("link_index_build.ts"),
        link_rename: fromRoot("link_rename.ts"),
        desktop: fromRoot("desktop/desktop_benchmarks.ts"),
        listing: fromRoot("desktop/listing_benchmarks.ts"),
        reopen_steps: fromRoot("desktop/reopen_steps.ts"),
        chromium_cache_read: fromRoot("chromium_cache_read.ts"),
        load: fromRoot("desktop/load_benchmarks.ts"),
        editor_open: fromRoot("desktop/editor_open_benchmark.ts"),
        views: fromRoot("desktop/views_benchmarks.ts"),
        save_round_trip: fromRoot("desktop/save_round_trip.ts"),
        images: fromRoot("desktop/image_benchmarks.ts"),
        render_throughput: fromRoot("render_throughput.ts"),
        report: fromRoot("report.ts"),
        run_all: fromRoot("run_all.ts"),
      },
    },
  },
});
