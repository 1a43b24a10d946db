/** Which notes link to which note files: source snippet key → linked file names, and back. */
export class LinkIndex {
  readonly #targets = new Map<string, readonly string[]>();
  readonly #sources = new Map<string, Set<string>>();

  /** Rebuilds the index that `toJSON` described; throws on anything else. */
  static fromJSON(data: unknown): LinkIndex {
    if (!Array.isArray(data)) throw new Error("Damaged search index: links");
    const index = new LinkIndex();
    for (const entry of data) {
      if (!Array.isArray(entry) || typeof entry[0] !== "string" || !isTextList(entry[1])) {
        throw new Error("Damaged search index: links");
      }
      index.set(entry[0], entry[1]);
    }
    return index;
  }

  /** The note of `key` links to these file names (none: it links nowhere); true when that changed what it links to. */
  set(key: string, targets: readonly string[]): boolean {
    if (sameTargets(this.#targets.get(key) ?? [], targets)) return false;
    this.remove(key);
    if (targets.length === 0) return true;
    this.#targets.set(key, targets);
    for (const target of targets) {
      let sources = this.#sources.get(target);
      if (sources === undefined) this.#sources.set(target, (sources = new Set()));
      sources.add(key);
    }
    return true;
  }

  /** Forgets the note's links; true when it had any. */
  remove(key: string): boolean {
    const targets = this.#targets.get(key);
    if (targets === undefined) return false;
    for (const target of targets) {
      const sources = this.#sources.get(target);
      sources?.delete(key);
      if (sources?.size === 0) this.#sources.delete(target);
    }
    this.#targets.delete(key);
    return true;
  }

  /** The keys of the notes that link to the file name. */
  linkingTo(fileName: string): string[] {
    return [...(this.#sources.get(fileName) ?? [])];
  }

  toJSON(): [string, readonly string[]][] {
    return [...this.#targets];
  }
}

function sameTargets(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((target, i) => target === b[i]);
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((item) => typeof item === "string");
}
