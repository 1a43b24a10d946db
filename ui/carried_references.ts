import type { Env, MarkdownIt, StateCore } from "markdown-it";

/** What a card's markdown takes besides its text: the link reference definitions of the note's text it leaves out. */
export interface CarriedReferencesEnv extends Env {
  carriedDefinitions?: string;
}

/**
 * Links in the beginning of a long note find the definitions kept at its end: the definitions in the env's
 * `carriedDefinitions` are read after the text's own blocks, and a label the text defines keeps its own, as the
 * first definition of a label is the one that counts.
 */
export function carriedReferences(md: MarkdownIt): void {
  md.core.ruler.after("block", "carried_references", addCarried);
}

function addCarried(state: StateCore): void {
  const env: CarriedReferencesEnv = state.env;
  if (!env.carriedDefinitions) return;
  const carried: Env = {};
  state.md.block.parse(env.carriedDefinitions.replace(/\r\n?/gu, "\n"), state.md, carried, []);
  if (carried.references !== undefined) env.references = { ...carried.references, ...env.references };
}
