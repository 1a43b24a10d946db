import { writable } from "svelte/store";

/** Whether the about popup is open: the product header and the desktop menu's About item open it. */
export const aboutOpen = writable(false);
