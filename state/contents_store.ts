import type { Readable, Subscriber, Unsubscriber } from "svelte/store";

/** Which keys a change touched; null when the whole map was replaced. */
export type ChangedKeys = ReadonlySet<string> | null;

/**
 * The texts by snippet key, changed in place: a read or a save touches one entry and copies nothing, and every
 * change is announced with the keys it touched, so that a view following one key need not look at the others.
 */
export interface ContentsStore extends Readable<Map<string, string>> {
  /** Replaces every entry by the map's. */
  set(contents: Map<string, string>): void;
  /** Replaces every entry by what `change` makes of the current map. */
  update(change: (contents: Map<string, string>) => Map<string, string>): void;
  put(key: string, text: string): void;
  remove(key: string): void;
  /** Calls `listener` after every change with the keys it touched. */
  onChange(listener: (keys: ChangedKeys) => void): Unsubscriber;
}

/** An empty contents store. */
export function contentsStore(): ContentsStore {
  const contents = new Map<string, string>();
  const subscribers = new Set<Subscriber<Map<string, string>>>();
  const changeListeners = new Set<(keys: ChangedKeys) => void>();

  function announce(keys: ChangedKeys): void {
    for (const subscriber of [...subscribers]) subscriber(contents);
    for (const listener of [...changeListeners]) listener(keys);
  }

  function replace(next: Map<string, string>): void {
    if (next !== contents) {
      const entries = [...next];
      contents.clear();
      for (const [key, text] of entries) contents.set(key, text);
    }
    announce(null);
  }

  return {
    subscribe(subscriber) {
      subscribers.add(subscriber);
      subscriber(contents);
      return () => subscribers.delete(subscriber);
    },
    set: replace,
    update: (change) => replace(change(contents)),
    put(key, text) {
      contents.set(key, text);
      announce(new Set([key]));
    },
    remove(key) {
      if (contents.delete(key)) announce(new Set([key]));
    },
    onChange(listener) {
      changeListeners.add(listener);
      return () => changeListeners.delete(listener);
    },
  };
}
