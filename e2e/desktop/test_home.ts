import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** A throw-away home with its own XDG folders, so a run never touches the real user's files. */
export interface TestHome {
  path: string;
  env: NodeJS.ProcessEnv;
  remove(): Promise<void>;
}

/** Makes a home whose programs show on the X display `display`. */
export async function makeThrowAwayHome(display: string): Promise<TestHome> {
  const path = await mkdtemp(join(tmpdir(), "velumark-home-"));
  const xdg = {
    XDG_DATA_HOME: join(path, ".local/share"),
    XDG_CONFIG_HOME: join(path, ".config"),
    XDG_CACHE_HOME: join(path, ".cache"),
  };
  await Promise.all(Object.values(xdg).map((dir) => mkdir(dir, { recursive: true })));
  const env = { ...process.env, ...xdg, HOME: path, DISPLAY: display, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" };
  // The web view's helper processes may still flush caches for a moment after the application ended.
  return { path, env, remove: () => rm(path, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 }) };
}
