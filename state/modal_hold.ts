import { writable } from "svelte/store";

/**
 * How many modal dialogs hold the keys now. While one does, the window's own keys do nothing, and the desktop
 * menu offers none of the page's items either.
 */
export const heldByModal = writable(0);
