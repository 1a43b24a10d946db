/** Refuses a name that is not one entry directly inside the folder, so no operation reaches outside it. */
export function checkFileName(name: string): void {
  const separators = isWindows() ? /[/\\]/ : /\//;
  if (name === "" || name === "." || name === ".." || separators.test(name)) {
    throw new Error(`Not a file name inside the folder: "${name}"`);
  }
}

function isWindows(): boolean {
  return typeof navigator !== "undefined" && navigator.userAgent.includes("Windows");
}
