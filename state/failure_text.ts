/** The text of a failure, whether the host rejected with its message or something threw an Error. */
export function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
