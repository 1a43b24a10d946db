import { readFile } from "node:fs/promises";
import type { WebDriverSession } from "./webdriver.ts";

/** Runs the fixture bundle at `bundle` in the session's page, which then has `window.velumarkFixtures`. */
export async function loadFixtures(session: WebDriverSession, bundle: string): Promise<void> {
  // The page's content policy allows no eval, so the bundle is the script's own text; its `var` is made global here.
  await session.run(`${await readFile(bundle, "utf8")}\nwindow.velumarkFixtures = velumarkFixtures;`);
}
