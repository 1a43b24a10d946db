import { describe, expect, it } from "vitest";
import { mapBounded } from "./map_bounded.ts";

describe("mapBounded", () => {
  it("keeps the items' order while never running more than the limit at once", async () => {
    let running = 0;
    let most = 0;
    const delays = [30, 5, 20, 1, 15, 2, 25, 3, 10, 4];
    const results = await mapBounded(delays, 3, async (delay) => {
      running++;
      most = Math.max(most, running);
      await new Promise((resolve) => setTimeout(resolve, delay));
      running--;
      return delay * 2;
    });
    expect(results).toEqual(delays.map((delay) => delay * 2));
    expect(most).toBe(3);
  });

  it("answers an empty list at once and passes a failure on", async () => {
    expect(await mapBounded([], 4, async () => 1)).toEqual([]);
    await expect(mapBounded([1, 2], 2, async (n) => (n === 2 ? Promise.reject(new Error("boom")) : n))).rejects.toThrow(
      "boom",
    );
  });
});
