// The package ships no types: its examples, each a markdown text and the HTML CommonMark gives for it.
declare module "commonmark-examples" {
  export const tests: { markdown: string; html: string; section: string; number: number }[];
}
