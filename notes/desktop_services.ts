// The desktop's services travel in one chunk that a browser never fetches; shared by both, the request channel would
// otherwise be a chunk of its own, which only an import of the page's entry script may be.
export { DesktopConfig } from "./config/desktop_config.ts";
export { DesktopStorageBackend } from "./desktop_storage_backend.ts";
