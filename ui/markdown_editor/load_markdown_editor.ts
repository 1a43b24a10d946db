import type MarkdownEditor from "./MarkdownEditor.svelte";

type MarkdownEditorComponent = typeof MarkdownEditor;

let loaded: MarkdownEditorComponent | undefined;
let loading: Promise<MarkdownEditorComponent> | undefined;

/** The editor once its code has arrived, so later openings show it without waiting a turn. */
export function markdownEditorIfLoaded(): MarkdownEditorComponent | undefined {
  return loaded;
}

/** Fetches the editor (CodeMirror and its markdown support, a chunk of its own) once; the first paint goes without it. */
export function loadMarkdownEditor(): Promise<MarkdownEditorComponent> {
  loading ??= import("./MarkdownEditor.svelte").then(
    (module) => (loaded = module.default),
    (error: unknown) => {
      // A later opening tries again rather than keeping the failure.
      loading = undefined;
      throw error;
    },
  );
  return loading;
}

/** Starts fetching the editor once the page has painted, so the first opening of a note finds it there. */
export function preloadMarkdownEditorAfterPaint(): void {
  requestAnimationFrame(() =>
    setTimeout(() =>
      loadMarkdownEditor().catch((error: unknown) => console.warn("[Editor] Failed to load the editor:", error)),
    ),
  );
}
