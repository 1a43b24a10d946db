declare const __VELUMARK_VERSION__: string;

/** The version the about popup shows, put in by the build. */
export const APP_VERSION: string = __VELUMARK_VERSION__;
