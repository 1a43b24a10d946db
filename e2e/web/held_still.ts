import type { Locator } from "playwright-core";

/** Waits until the area's scroll position has held still for ten frames: a key's scroll is animated, and the views
 *  settle after it. */
export function heldStill(area: Locator): Promise<void> {
  return area.evaluate(async (element) => {
    for (let still = 0, last = NaN; still < 10;) {
      await new Promise((done) => requestAnimationFrame(done));
      still = element.scrollTop === last ? still + 1 : 0;
      last = element.scrollTop;
    }
  });
}
