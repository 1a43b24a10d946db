import { readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ARRIVAL_NAME, ATTACH_FILE, ATTACH_NOTE, ATTACHED_PNG } from "../attach_images.ts";
import { launchOnNotesFolder, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import type { TestHome } from "./test_home.ts";

let home: TestHome;
let app: DrivenApp;
let folder: string;
const noteName = `${ATTACH_NOTE.date} ${ATTACH_NOTE.title}.md`;
type Outcome = { text: string; message: string | null } | null;

const attach = (how: "paste" | "drop", name: string, bytes: Buffer, type = "image/png") =>
  app.session.run<Outcome>(ATTACH_FILE, how, name, bytes.toString("base64"), type);
const folderBytes = (path: string) => readFile(join(folder, path)).catch(() => null);

const until = (condition: string) => app.session.run<boolean>(pageReaches(condition));

beforeAll(async () => {
  ({ home, folder, app } = await launchOnNotesFolder(async (notes) => {
    await writeFile(join(notes, noteName), ATTACH_NOTE.text);
    // A file where the attachments folder would go makes every write fail.
    await writeFile(join(notes, "attachments"), "in the way");
  }));
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("pictures pasted or dropped into the editor in the desktop window", () => {
  it("writes them into the folder's attachments and inserts their markdown; refuses what it cannot keep", async () => {
    expect(await until(`document.querySelector('.snippet-card button[title="Edit"]')`)).toBe(true);
    await app.session.click('.snippet-card button[title="Edit"]');
    expect(await until(`document.querySelector(".floating-editor .cm-content")`)).toBe(true);

    const failed = await attach("paste", "image.png", ATTACHED_PNG);
    expect(failed).toEqual({
      text: ATTACH_NOTE.text,
      message: `Not saved: failed to create folder at path: ${join(folder, "attachments")} with error: Not a directory`,
    });
    await rm(join(folder, "attachments"));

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

    await app.session.click(".floating-editor .close-button");
    expect(await until(`!document.querySelector(".floating-editor")`)).toBe(true);
    expect(await readFile(join(folder, noteName), "utf8")).toBe(again?.text);
    // The card shows the three pictures from the folder.
    expect(await until(`document.querySelectorAll(".snippet-card .card-content img[src^='blob:']").length === 3`)).toBe(
      true,
    );
  });
});
