import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { AxeResults, NodeResult } from "axe-core";
import type { Page } from "playwright-core";

declare global {
  interface Window {
    axe: typeof import("axe-core");
  }
}

/** axe's browser build; given as an init script it runs outside the application page's content policy. */
export const AXE_SCRIPT = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

/** The critical and serious violations axe finds in one state of the page. */
export interface Findings {
  /** "rule: element" for each critical or serious violation but contrast. */
  blocking: string[];
  /** "element: foreground on background, ratio" for each colour-contrast violation. */
  contrast: string[];
}

const BLOCKING = new Set(["critical", "serious"]);

/** Runs axe over the whole document once its transitions have ended, refusing a run that checked nothing. */
export async function runAxe(page: Page): Promise<AxeResults> {
  // A colour half-way through its transition would make the contrast a matter of timing.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
  const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  if (results.passes.length === 0) throw new Error(`axe checked nothing at ${results.url}`);
  return results;
}

/** The critical and serious violations of a run, one entry per rule and element, sorted. */
export function findings(results: AxeResults): Findings {
  // A rule's impact is the worst of its elements'; each element is weighed by its own.
  const found = results.violations.flatMap((rule) =>
    rule.nodes.filter((node) => BLOCKING.has(node.impact ?? rule.impact ?? "")).map((node) => ({ rule, node })),
  );
  return {
    blocking: found
      .filter(({ rule }) => rule.id !== "color-contrast")
      .map(({ rule, node }) => `${rule.id}: ${element(node)}`)
      .sort(),
    contrast: found
      .filter(({ rule }) => rule.id === "color-contrast")
      .map(({ node }) => contrastEntry(node))
      .sort(),
  };
}

function contrastEntry(node: NodeResult): string {
  const colours = node.any[0]?.data as { fgColor: string; bgColor: string; contrastRatio: number };
  return `${element(node)}: ${colours.fgColor} on ${colours.bgColor}, ${colours.contrastRatio}:1`;
}

// Svelte's scoping classes change with every edit of a component's style, the views' element ids with the order
// they were made in; the rest names the element.
function element(node: NodeResult): string {
  return node.target
    .flat()
    .join(" >>> ")
    .replace(/\.svelte-[a-z0-9]+/g, "")
    .replace(/\[aria-labelledby="c\d+-title"\]/g, "");
}
