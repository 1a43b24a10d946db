import { run, waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import { xdotool } from "./x_windows.ts";

/** A message dialog of the application as the window system shows it. */
export interface ShownDialog {
  window: string;
  title: string;
  text: string;
}

// The test build puts a dialog's text on its window, since its widgets cannot be read from outside.
const TEXT_PROPERTY = "_VELUMARK_TEXT";

// xprop quotes a string as C does; the texts shown here escape no more than JSON reads.
const quoted = (line: string, name: string) => {
  const value = new RegExp(`^${name} = (".*")$`, "m").exec(line)?.[1];
  return value !== undefined ? (JSON.parse(value) as string) : undefined;
};

/** The text that the test build put on `window` as X property `property`. */
export async function windowText(home: TestHome, window: string, property: string): Promise<string | undefined> {
  return quoted(await run("xprop", ["-id", window, "-notype", property], { env: home.env }), property);
}

async function dialogOf(home: TestHome, window: string): Promise<ShownDialog | undefined> {
  const props = await run("xprop", ["-id", window, "-notype", TEXT_PROPERTY, "WM_NAME"], { env: home.env });
  const text = quoted(props, TEXT_PROPERTY);
  const title = quoted(props, "WM_NAME");
  return text !== undefined && title !== undefined ? { window, title, text } : undefined;
}

/** The visible windows of process `pid` that show a message. */
export async function shownDialogs(home: TestHome, pid: number): Promise<ShownDialog[]> {
  const ids = await xdotool(home, ["search", "--onlyvisible", "--pid", String(pid), "--name", ""]).catch(() => "");
  const dialogs = await Promise.all(
    ids
      .trim()
      .split("\n")
      .filter(Boolean)
      .map((id) => dialogOf(home, id).catch(() => undefined)),
  );
  return dialogs.filter((dialog) => dialog !== undefined);
}

/** Waits for process `pid` to show a message dialog. */
export function messageDialog(home: TestHome, pid: number): Promise<ShownDialog> {
  return waitFor("a message dialog", async () => (await shownDialogs(home, pid))[0]);
}
