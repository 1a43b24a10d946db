// One token for the whole application: only the latest indexing pass may change the index.
let current = new AbortController();

/** Aborts the running indexing pass and gives the token of a new one. */
export function takePassToken(): AbortSignal {
  current.abort();
  current = new AbortController();
  return current.signal;
}

/** Aborts the running indexing pass, if any. */
export function abortPass(): void {
  current.abort();
}
