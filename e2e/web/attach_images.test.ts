import { describe, expect, it } from "vitest";
import { ARRIVAL_NAME, ATTACH_FILE, ATTACH_NOTE, ATTACHED_PNG } from "../attach_images.ts";
import { firstStart, openMainLayout, PICKER_SCRIPT, readNote, writeRootFiles } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

const web = startWebSuite({ initScripts: [PICKER_SCRIPT] });
const noteName = `${ATTACH_NOTE.date} ${ATTACH_NOTE.title}.md`;
type Outcome = { text: string; message: string | null } | null;

const attach = (how: "paste" | "drop", name: string, bytes: Buffer, type = "image/png") =>
  web.page.evaluate<Outcome>(
    `(async (args) => { ${ATTACH_FILE} })(${JSON.stringify([how, name, bytes.toString("base64"), type])})`,
  );

// The bytes of the folder's file at `path`, null when there is none.
const folderBytes = async (path: string) => {
  const base64 = await web.page.evaluate(async (path) => {
    let folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
    const names = path.split("/");
    try {
      for (const name of names.slice(0, -1)) folder = await folder.getDirectoryHandle(name);
      const bytes = new Uint8Array(
        await (await (await folder.getFileHandle(names.at(-1) ?? "")).getFile()).arrayBuffer(),
      );
      return btoa(String.fromCharCode(...bytes));
    } catch {
      return null;
    }
  }, path);
  return base64 === null ? null : Buffer.from(base64, "base64");
};

describe("pictures pasted or dropped into the editor in the browser", () => {
  it("writes them into the folder's attachments and inserts their markdown; refuses what it cannot keep", async () => {
    await firstStart(web.page, web.server.origin, [{ name: noteName, text: ATTACH_NOTE.text }]);
    // A file where the attachments folder would go makes every write fail.
    await writeRootFiles(web.page, [{ path: "notes/attachments", bytes: Buffer.from("in the way") }]);
    await openMainLayout(web.page, web.server.origin);
    await web.page.locator('.snippet-card button[title="Edit"]').click();
    await web.page.locator(".floating-editor .cm-content").waitFor();

    const failed = await attach("paste", "image.png", ATTACHED_PNG);
    expect(failed?.text).toBe(ATTACH_NOTE.text);
    expect(failed?.message).toMatch(/^Not saved: ./u);
    await web.page.evaluate(async () => {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      await folder.removeEntry("attachments");
    });

    const pasted = await attach("paste", "image.png", ATTACHED_PNG);
    const pastedName = decodeURIComponent(/!\[\]\(attachments\/([^)]*)\)/u.exec(pasted?.text ?? "")?.[1] ?? "");
    expect(pastedName).toMatch(ARRIVAL_NAME);
    expect(pasted).toEqual({
      text: `![](attachments/${encodeURIComponent(pastedName)})${ATTACH_NOTE.text}`,
      message: null,
    });
    expect(await folderBytes(`attachments/${pastedName}`)).toEqual(ATTACHED_PNG);

    const dropped = await attach("drop", "my pic.png", ATTACHED_PNG);
    const again = await attach("drop", "my pic.png", ATTACHED_PNG);
    expect(dropped?.text.endsWith("Last line![](attachments/my%20pic.png)")).toBe(true);
    expect(again?.text.endsWith("Last line![](attachments/my%20pic.png)![](attachments/my%20pic%202.png)")).toBe(true);
    expect(await folderBytes("attachments/my pic.png")).toEqual(ATTACHED_PNG);
    expect(await folderBytes("attachments/my pic 2.png")).toEqual(ATTACHED_PNG);

    const text = await attach("drop", "notes.txt", Buffer.from("plain text"), "text/plain");
    expect(text).toEqual({ text: again?.text, message: "Not attached: notes.txt is not an image" });
    expect(await folderBytes("attachments/notes.txt")).toBeNull();

    await web.page.locator(".floating-editor .close-button").click();
    await web.page.locator(".floating-editor").waitFor({ state: "detached" });
    expect(await readNote(web.page, noteName)).toBe(again?.text);
    // The card shows the three pictures from the folder.
    const shown = web.page.locator(".snippet-card .card-content img[src^='blob:']");
    await expect.poll(() => shown.count(), { timeout: 20_000 }).toBe(3);
  });
});
