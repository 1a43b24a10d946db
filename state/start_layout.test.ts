// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { START_LAYOUT_KEY, mirrorStartLayout } from "./start_layout.ts";
import { currentFolder, isLoading } from "./stores.ts";

afterEach(() => {
  localStorage.clear();
  isLoading.set(true);
  currentFolder.set(null);
});

describe("mirrorStartLayout", () => {
  it("keeps the screen start-up ended on, and each change of folder after it, for the next start", () => {
    const stop = mirrorStartLayout();
    const seen = () => localStorage.getItem(START_LAYOUT_KEY);
    currentFolder.set("/home/u/Notes");
    // While start-up runs the folder may still fail to open: the last run's record stays.
    expect(seen()).toBeNull();
    isLoading.set(false);
    expect(seen()).toBe("folder");
    currentFolder.set(null);
    expect(seen()).toBe("welcome");
    stop();
    currentFolder.set("/home/u/Notes");
    expect(seen()).toBe("welcome");
  });
});
