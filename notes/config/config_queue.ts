let tail: Promise<void> = Promise.resolve();

/** Runs one configuration read-modify-write after every one queued before it, so overlapping updates never lose one another. */
export function queueConfigWrite<T>(write: () => Promise<T>): Promise<T> {
  const result = tail.then(write);
  // A failed write is its caller's to handle; the next one runs all the same.
  tail = result.then(
    () => undefined,
    () => undefined,
  );
  return result;
}
