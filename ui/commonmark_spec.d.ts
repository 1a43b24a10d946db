// The package ships no types: its examples, each a markdown text and the HTML the spec gives for it.
declare module "commonmark-spec" {
  export const tests: { markdown: string; html: string; section: string; number: number }[];
}
