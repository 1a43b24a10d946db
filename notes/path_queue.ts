/** Runs the operations on one path one after the other, in the order they were asked for. */
export class PathQueue {
  readonly #tails = new Map<string, Promise<void>>();

  run<T>(path: string, operation: () => Promise<T>): Promise<T> {
    const result = (this.#tails.get(path) ?? Promise.resolve()).then(operation);
    const tail = result.then(
      () => undefined,
      () => undefined,
    );
    this.#tails.set(path, tail);
    void tail.then(() => {
      if (this.#tails.get(path) === tail) this.#tails.delete(path);
    });
    return result;
  }
}
