import type { FolderHandle, StorageBackend } from "./storage_backend.ts";
import { WebStorageBackend } from "./web_storage_backend.ts";

/** Where the interface runs: inside the desktop host, a mobile web-view shell, or a plain browser. */
export type Platform = "desktop" | "mobile" | "web";

/** The mobile web-view shell's global, present only inside that shell. */
export interface MobileShell {
  isNativePlatform(): boolean;
}

declare global {
  interface Window {
    __VELUMARK_MOBILE__?: MobileShell;
  }
}

let chosen: StorageBackend | null = null;
let choosing: Promise<StorageBackend> | null = null;

/** The platform the interface runs on; the desktop host is known by its request channel. */
export function detectPlatform(): Platform {
  if (typeof window === "undefined") return "web";
  if (window.__VELUMARK__) return "desktop";
  if (window.__VELUMARK_MOBILE__?.isNativePlatform()) return "mobile";
  return "web";
}

/** The run's storage backend, chosen by platform on the first call and kept from then on. */
export function getStorage(): Promise<StorageBackend> {
  if (chosen) return Promise.resolve(chosen);
  choosing ??= chooseStorage().then(
    (backend) => (chosen = backend),
    (error: unknown) => {
      choosing = null;
      throw error;
    },
  );
  return choosing;
}

/** The backend `getStorage` chose; fails before its first call. */
export function currentStorage(): StorageBackend {
  if (!chosen) throw new Error("Storage not initialized. Call getStorage() first.");
  return chosen;
}

/** Whether the run's backend can work on this platform. */
export async function isStorageSupported(): Promise<boolean> {
  return (await getStorage()).isSupported();
}

/** Lets the user pick a notes folder; null when the choice was cancelled. */
export async function selectStorageFolder(): Promise<FolderHandle | null> {
  return (await getStorage()).selectFolder();
}

async function chooseStorage(): Promise<StorageBackend> {
  switch (detectPlatform()) {
    case "desktop": {
      // Loaded on demand, so a browser never fetches the desktop backend.
      const { DesktopStorageBackend } = await import("./desktop_services.ts");
      return new DesktopStorageBackend();
    }
    case "mobile":
      console.warn("[Storage] Mobile backend not yet implemented, using web backend");
      return new WebStorageBackend();
    case "web":
      return new WebStorageBackend();
  }
}
