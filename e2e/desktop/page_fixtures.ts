import { readFile } from "node:fs/promises";
import type { WebDriverSession } from "./webdriver.ts";

/** Runs the fixture bundle at `bundle` in the session's page, which then has `window.velumarkFixtures`. */
export async function loadFixtures(session: WebDriverSession, bundle: string): Promise<void> {
  // The bundle defines its global with `var`, so it is evaluated in the page's global scope.
  await session.run(`(0, eval)(args[0]);`, await readFile(bundle, "utf8"));
}
