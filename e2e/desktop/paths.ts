import { fileURLToPath } from "node:url";

/** The packaged flavour of the application. */
export const APP_BINARY = fileURLToPath(new URL("../../build/velumark", import.meta.url));

/** The test flavour, which WebKitWebDriver may drive. */
export const TEST_APP_BINARY = fileURLToPath(new URL("../../build/test/velumark", import.meta.url));

/** Where end-to-end runs leave their screenshots. */
export const SCREENSHOTS = fileURLToPath(new URL("../../build/screenshots", import.meta.url));
