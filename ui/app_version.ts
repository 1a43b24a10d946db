/** The version the about popup shows. */
export const APP_VERSION = "1.1.0";
