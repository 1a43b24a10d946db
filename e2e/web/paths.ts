import { fileURLToPath } from "node:url";

/** The built interface tree the web tests serve; `npm run build` makes it. */
export const BUILT_UI = fileURLToPath(new URL("../../build/ui", import.meta.url));

/** The built page bridge script. */
export const BUILT_BRIDGE = fileURLToPath(new URL("../../build/bridge/bridge.js", import.meta.url));

/** Where end-to-end runs leave their screenshots. */
export const SCREENSHOTS = fileURLToPath(new URL("../../build/screenshots", import.meta.url));
