import { derived, type Readable } from "svelte/store";
import { invokeHost } from "../notes/host_request.ts";
import { aboutOpen } from "./about_popup.ts";
import { createNewSnippet } from "./editor_operations.ts";
import { pickNewFolder } from "./pick_new_folder.ts";
import { heldByModal } from "./modal_hold.ts";
import { currentFolder, isLoading } from "./stores.ts";

/** The desktop menu's items that the page carries out. */
export type MenuAction = "new-note" | "open-folder" | "about";

/** The event by which the desktop shell passes on the item chosen: `{ action }`. */
const MENU_EVENT = "menu://action";

const RUNS: Record<MenuAction, () => void> = {
  // As the page's own Ctrl+N and "Open Different Folder..." do.
  "new-note": () => void createNewSnippet(),
  "open-folder": () => void pickNewFolder(),
  about: () => aboutOpen.set(true),
};

/**
 * What the current screen can carry out: nothing while it loads or a modal dialog holds the keys (its answer comes
 * first), and a new note only in an open folder.
 */
export const offeredMenuActions: Readable<MenuAction[]> = derived(
  [isLoading, heldByModal, currentFolder],
  ([loading, held, folder]): MenuAction[] => {
    if (loading || held > 0) return [];
    return folder === null ? ["open-folder", "about"] : ["new-note", "open-folder", "about"];
  },
);

/** Carries out the item a host event names; anything else is ignored. */
export function runMenuAction(message: unknown): void {
  const action = actionOf(message);
  if (action !== undefined) RUNS[action]();
}

function actionOf(message: unknown): MenuAction | undefined {
  if (typeof message !== "object" || message === null || !("payload" in message)) return undefined;
  const { payload } = message;
  if (typeof payload !== "object" || payload === null || !("action" in payload)) return undefined;
  const { action } = payload;
  return typeof action === "string" && Object.hasOwn(RUNS, action) ? (action as MenuAction) : undefined;
}

// The host runs requests side by side, so a later set could land before an earlier one: one at a time, the last wins.
function offerInTurn(): (actions: MenuAction[]) => void {
  let wanted: MenuAction[] = [];
  let sent: MenuAction[] | null = null;
  let sending = false;
  async function send(): Promise<void> {
    sending = true;
    while (sent === null || sent.join() !== wanted.join()) {
      const next = wanted;
      await invokeHost("app_menu.set_available", { actions: next }).catch((error: unknown) =>
        console.warn("[App] Failed to offer the menu's items:", error),
      );
      sent = next;
    }
    sending = false;
  }
  return (actions) => {
    wanted = actions;
    if (!sending) void send();
  };
}

/** On the desktop: carries out the menu items the shell passes on and keeps it told which to offer; returns the removal. */
export function listenToMenu(): () => void {
  const bridge = window.__VELUMARK__;
  if (!bridge) return () => {};
  const handler = bridge.transformCallback(runMenuAction);
  bridge.event.registerListener(MENU_EVENT, handler, handler);
  const stopOffering = offeredMenuActions.subscribe(offerInTurn());
  return () => {
    stopOffering();
    bridge.event.unregisterListener(MENU_EVENT, handler);
  };
}
