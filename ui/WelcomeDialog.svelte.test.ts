// @vitest-environment jsdom
import { flushSync, mount, unmount } from "svelte";
import { afterEach, describe, expect, it, vi } from "vitest";
import WelcomeDialog from "./WelcomeDialog.svelte";

/** The element's children: each text node's exact text, and the name of every other node. */
const children = (selector: string) =>
  [...(document.querySelector(selector)?.childNodes ?? [])].map((node) =>
    node instanceof Text ? node.data : node.nodeName,
  );

afterEach(() => {
  document.body.replaceChildren();
});

describe("WelcomeDialog", () => {
  // A plain browser without folder handles: the first click finds that folders cannot be used here.
  it("shows its texts exactly, with no white space of the markup inside them", async () => {
    const component = mount(WelcomeDialog, { target: document.body });
    flushSync();
    expect({
      heading: children(".welcome-dialog h2"),
      description: children(".welcome-dialog .description"),
      button: children(".welcome-dialog .select-button"),
    }).toEqual({
      heading: ["Select a Folder"],
      description: [
        "Select a folder to store your markdown notes.",
        "BR",
        "BR",
        "Use a cloud folder (iCloud Drive, Google Drive, Dropbox) to sync notes across all your devices automatically.",
      ],
      button: ["Select Folder"],
    });

    document.querySelector<HTMLButtonElement>(".select-button")?.click();
    await vi.waitFor(() => expect(document.querySelector(".unsupported-notice")).not.toBeNull());
    expect([children(".unsupported-notice strong"), children(".unsupported-notice p")]).toEqual([
      ["Browser Not Supported"],
      [
        "Velumark requires the File System Access API, which is only available in Chromium-based browsers (Chrome, Edge, Opera).",
      ],
    ]);
    unmount(component);
  });
});
