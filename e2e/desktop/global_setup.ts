import type { TestProject } from "vitest/node";
import { startDisplay } from "./display.ts";

declare module "vitest" {
  export interface ProvidedContext {
    display: string;
  }
}

/** One display for the whole run; every test file starts its applications on it. */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const display = await startDisplay();
  project.provide("display", display.name);
  return () => display.close();
}
