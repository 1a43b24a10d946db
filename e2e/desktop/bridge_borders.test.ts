import { lstat, mkdir, mkdtemp, readdir, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBeaconServer } from "../beacon_server.ts";
import { installRecordingBrowser, launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { invokeInPage, pickInFolderDialog } from "./page_scripts.ts";
import { waitFor } from "./processes.ts";
import type { TestHome } from "./test_home.ts";
import type { WebDriverSession } from "./webdriver.ts";

// True when something (a file, a directory or a link) is at `path`.
const present = (path: string) =>
  lstat(path).then(
    () => true,
    () => false,
  );

let home: TestHome;
let outside: string;
let picked: string;
let app: DrivenApp;
let session: WebDriverSession;
let browserRecord: string;
const notes = () => join(home.path, "Notes");

beforeAll(async () => {
  home = await makeHome();
  outside = await mkdtemp(join(tmpdir(), "velumark-outside-"));
  picked = await mkdtemp(join(tmpdir(), "velumark-picked-"));
  await writeFile(join(outside, "secret.md"), "secret");
  await mkdir(notes());
  await mkdir(join(home.path, "Empty"));
  await writeFile(join(notes(), "inside.md"), "inside");
  await symlink(join(outside, "secret.md"), join(notes(), "link-file.md"));
  await symlink(outside, join(notes(), "link-dir"));
  await symlink(join(outside, "planted.md"), join(notes(), "dangling.md"));
  await mkdir(join(home.path, "Trap"));
  await symlink(outside, join(home.path, "Trap", "link-dir"));
  await mkdir(join(home.path, ".ssh"));
  await writeFile(join(home.path, ".ssh", "id_ed25519"), "key");
  await writeFile(join(picked, "top.md"), "top");
  await symlink(join(outside, "secret.md"), join(picked, "escape.md"));
  browserRecord = await installRecordingBrowser(home);
  app = await launchDriven(home);
  session = app.session;
  await session.navigate("velumark://localhost/app/");
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
  await rm(outside, { recursive: true, force: true });
  await rm(picked, { recursive: true, force: true });
});

// The launch token, read as any script of the page could: the bridge sets it on a Headers object it makes at each request.
function launchToken(on = session): Promise<string> {
  return on.run<string>(`
    let token = "";
    const set = Headers.prototype.set;
    Headers.prototype.set = function (name, value) {
      if (name.toLowerCase() === "x-velumark-token") token = value;
      return set.call(this, name, value);
    };
    await window.__VELUMARK__.invoke("fs.exists", { path: "/" }).catch(() => undefined);
    Headers.prototype.set = set;
    return token;`);
}

describe("the bridge is the shell's page's alone", () => {
  // Each frame runs the same probe in its own document: does it see a bridge of its own, can it
  // reach the page's, and what does a raw request to the host (without the token unless given) get?
  // A frame of the page's own origin (srcdoc, about:blank, the shell's pages) reaches the page's
  // globals, the bridge among them, as the browser lets any same-origin frame: only script already
  // running in the page can make one, and no note can. It gets no bridge or token of its own, and
  // what it asks the host itself is refused.
  const probe = (name: string, target: string, token = "") => `(async () => {
    const result = { own: typeof window.__VELUMARK__ };
    try {
      result.parent = typeof parent.__VELUMARK__;
    } catch (error) {
      result.parent = error.name;
    }
    try {
      const response = await fetch("velumark://localhost/ipc/fs.write_text_file", {
        method: "POST",
        headers: { path: ${JSON.stringify(encodeURIComponent(target))}, ...(${JSON.stringify(token)} ? { "X-Velumark-Token": ${JSON.stringify(token)} } : {}) },
        body: new TextEncoder().encode("planted").buffer,
      });
      result.request = response.status + " " + (await response.text());
    } catch (error) {
      result.request = error.name;
    }
    parent.postMessage(JSON.stringify({ name: ${JSON.stringify(name)}, result }), "*");
  })();`;
  const script = (name: string, target: string, token?: string) => `<script>${probe(name, target, token)}</script>`;

  // How each frame is made from the page; `probe` is run by the frame's own document.
  const frames: { name: string; make: string; withToken?: boolean; expected: unknown }[] = [
    {
      name: "srcdoc",
      make: `frame.srcdoc = script;`,
      expected: { own: "undefined", parent: "object", request: "400 Command fs.write_text_file not allowed by ACL" },
    },
    {
      name: "about:blank, written",
      make: `document.body.append(frame); frame.contentDocument.write(script); frame.contentDocument.close();`,
      expected: { own: "undefined", parent: "object", request: "400 Command fs.write_text_file not allowed by ACL" },
    },
    {
      name: "the shell's own landing page",
      make: `frame.src = "velumark://localhost/index.html"; frame.onload = () => frame.contentWindow.eval(probe);`,
      expected: { own: "undefined", parent: "object", request: "400 Command fs.write_text_file not allowed by ACL" },
    },
    {
      // An opaque origin: the page's bridge is out of reach and the host's answers are not for it.
      name: "sandboxed srcdoc",
      make: `frame.sandbox = "allow-scripts"; frame.srcdoc = script;`,
      expected: { own: "undefined", parent: "SecurityError", request: "TypeError" },
    },
    {
      // Even a script that learnt the token cannot use it from another origin.
      name: "sandboxed srcdoc holding the launch token",
      make: `frame.sandbox = "allow-scripts"; frame.srcdoc = script;`,
      withToken: true,
      expected: { own: "undefined", parent: "SecurityError", request: "TypeError" },
    },
    {
      // The shell lets a frame load only its own pages, about:blank and srcdoc.
      name: "data: URL",
      make: `frame.src = "data:text/html," + encodeURIComponent(script);`,
      expected: "never loaded",
    },
  ];

  // Made from the landing page of a window of its own (the view never leaves the application page once shown): the
  // application page's content policy would stop most of these frames before the bridge's own border is reached.
  it("gives a frame no bridge, and no request of its own gets through", async () => {
    const landingHome = await makeHome();
    const landing = await launchDriven(landingHome);
    try {
      await checkFrames(landing.session, landingHome.path);
    } finally {
      await landing.quit();
      await landingHome.remove();
    }
  });

  async function checkFrames(on: WebDriverSession, folder: string): Promise<void> {
    for (const frame of frames) {
      const target = join(folder, `planted by ${frame.name.replace(/\W+/g, " ").trim()}.md`);
      const outcome = await on.run<unknown>(
        `const { name, probe, script } = args[0];
         const frame = document.createElement("iframe");
         const reply = new Promise((resolve) => {
           const heard = (event) => {
             const message = JSON.parse(event.data);
             if (message.name !== name) return;
             window.removeEventListener("message", heard);
             resolve(message.result);
           };
           window.addEventListener("message", heard);
           const loaded = () => {
             try {
               return frame.contentWindow.location.href !== "about:blank";
             } catch {
               return true;
             }
           };
           setTimeout(() => resolve(loaded() ? "no reply" : "never loaded"), 5000);
         });
         ${frame.make}
         if (!frame.isConnected) document.body.append(frame);
         const result = await reply;
         frame.remove();
         return result;`,
        {
          name: frame.name,
          probe: probe(frame.name, target),
          script: script(frame.name, target, frame.withToken ? await launchToken(on) : undefined),
        },
      );
      expect([frame.name, outcome]).toEqual([frame.name, frame.expected]);
      expect(await present(target)).toBe(false);
    }
  }

  it("answers a raw request to the host only when it carries the launch token", async () => {
    const token = await launchToken();
    const cases = [
      { what: "no token", headers: {}, answer: "400 Command fs.read_dir not allowed by ACL" },
      {
        what: "a wrong token",
        headers: { "X-Velumark-Token": "0".repeat(token.length) },
        answer: "400 Command fs.read_dir not allowed by ACL",
      },
      { what: "the launch token", headers: { "X-Velumark-Token": token }, answer: "200 []" },
    ];
    for (const c of cases) {
      const answer = await session.run<string>(
        `const response = await fetch("velumark://localhost/ipc/fs.read_dir", { method: "POST", headers: args[0], body: JSON.stringify({ path: args[1] }) });
         return response.status + " " + (await response.text());`,
        c.headers,
        join(home.path, "Empty"),
      );
      expect([c.what, answer]).toEqual([c.what, c.answer]);
    }
  });

  it("keeps the view on its own page: other origins go to the system browser on a click, and nowhere otherwise", async () => {
    // Each element sits above whatever the application shows, so a click reaches it.
    const place = (html: string) =>
      session.run(
        `const holder = document.createElement("div");
         holder.id = "border-probe";
         holder.style.cssText = "position: fixed; top: 0; left: 0; z-index: 2147483647; background: white";
         holder.innerHTML = args[0];
         document.getElementById("border-probe")?.remove();
         document.body.append(holder);`,
        html,
      );
    const recorded = () => readFile(browserRecord, "utf8").catch(() => "");
    // Where every address points: whatever the view or a frame loaded itself would show here.
    const beacon = await startBeaconServer();
    const elsewhere = beacon.origin;
    // `script`: run in the page before the click, if any; `holds`: a page expression that is true afterwards.
    const cases: { what: string; html: string; click?: string; script?: string; opens?: string; holds?: string }[] = [
      {
        what: "a frame of another origin",
        html: `<iframe src="${elsewhere}/framed"></iframe>`,
        holds: `document.querySelector("#border-probe iframe").contentWindow.location.href === "about:blank"`,
      },
      {
        what: "a link in the same view",
        html: `<a id="go" href="${elsewhere}/clicked">go</a>`,
        click: "#go",
        opens: `${elsewhere}/clicked`,
      },
      // Only links reach the system browser; a script's window.open opens nothing, even on a click.
      {
        what: "a script's new window on a click",
        html: `<button id="go">go</button>`,
        script: `document.getElementById("go").onclick = () => { window.clicked = true; window.open("${elsewhere}/opened"); };`,
        click: "#go",
        holds: "window.clicked === true",
      },
      // The page's content policy lets no form be sent anywhere.
      {
        what: "a form sent by a click",
        html: `<form action="${elsewhere}/sent"><input name="q" value="x"><button id="go">go</button></form>`,
        click: "#go",
      },
      // The view moves only between the landing page and the application page; the shell's other addresses go nowhere.
      { what: "a link to another page of the shell", html: `<a id="go" href="/notes/today">go</a>`, click: "#go" },
      { what: "a link to the application page with a query", html: `<a id="go" href="?x=1">go</a>`, click: "#go" },
      {
        what: "a link of the shell's scheme asking for a new window",
        html: `<a id="go" href="/elsewhere" target="_blank">go</a>`,
        click: "#go",
      },
      {
        what: "a form sent to the shell",
        html: `<form action="/sent"><input name="q" value="x"><button id="go">go</button></form>`,
        click: "#go",
      },
      {
        what: "a link to the shell's scheme on another host",
        html: `<a id="go" href="velumark://elsewhere/app/">go</a>`,
        click: "#go",
      },
      {
        what: "a script moving the view to another page of the shell",
        html: "",
        script: `location.href = "velumark://localhost/ipc/fs.exists";`,
      },
      { what: "a script reloading the application page with a query", html: "", script: `location.search = "?x=1";` },
    ];
    try {
      const opened: string[] = [];
      for (const c of cases) {
        await place(c.html);
        if (c.script) await session.run(c.script);
        if (c.click) await session.click(c.click);
        if (c.opens) {
          opened.push(c.opens);
          await waitFor(`the system browser for ${c.what}`, async () =>
            (await recorded()).includes(c.opens ?? "") ? true : undefined,
          );
        }
        await session.run(`await new Promise((done) => setTimeout(done, 300));`);
        const holds = c.holds ? await session.run(`return ${c.holds};`) : true;
        expect([c.what, await session.url(), (await session.windowHandles()).length, holds]).toEqual([
          c.what,
          "velumark://localhost/app/",
          1,
          true,
        ]);
      }
      expect((await recorded()).trim().split("\n")).toEqual(opened);
      expect(beacon.hits).toEqual([]);
    } finally {
      await beacon.close();
    }
  });
});

describe("the permission set through the real bridge", () => {
  it("runs the interface's own operations and refuses every other one", async () => {
    const aclRefused = (operation: string) => ({ error: `Command ${operation} not allowed by ACL` });
    const unknown = (operation: string) => ({ error: `Command ${operation} not found` });
    // Services the shell offers but does not grant, then operations and services it does not offer at all.
    const refused = [
      "app.name",
      "app.version",
      "app.identifier",
      "window_state.save_window_state",
      "window_state.restore_state",
      "window_state.filename",
    ];
    const absent = [
      ...[
        "fs.copy_file",
        "fs.rename",
        "fs.mkdir",
        "fs.truncate",
        "fs.watch",
        "fs.read_file",
        "fs.write_file",
        "FS.EXISTS",
      ],
      ...[
        "dialog.save",
        "dialog.message",
        "event.emit",
        "event.listen",
        "window.set_title",
        "window.close",
        "webview.print",
      ],
      ...["menu.new", "tray.new", "image.new", "path.resolve", "resources.close", "shell.open", "process.exit"],
    ];
    const cases: [string, unknown][] = [
      ["fs.exists", { value: true }],
      ...refused.map((operation): [string, unknown] => [operation, aclRefused(operation)]),
      ...absent.map((operation): [string, unknown] => [operation, unknown(operation)]),
    ];
    for (const [operation, expected] of cases) {
      expect([operation, await invokeInPage(session, operation, { path: home.path })]).toEqual([operation, expected]);
    }
  });
});

describe("the file scope through the real bridge", () => {
  beforeAll(async () => {
    // A folder outside home, picked the way the interface picks one: without `recursive`.
    expect(await pickInFolderDialog(home, session, picked)).toEqual({ value: picked });
    // Made after the pick, as the dialog would choose a sub-folder it lists.
    await mkdir(join(picked, "sub"));
    await writeFile(join(picked, "sub", "deep.md"), "deep");
  });

  it("refuses every way out of home and the picked folder, with the text the page gets", async () => {
    const forbidden = (path: string) => ({ error: `forbidden path: ${path}` });
    const invalidPath = (operation: string, reason: string) => ({
      error: `invalid args \`path\` for command \`${operation}\`: ${reason}`,
    });
    const traversal = "cannot traverse directory, rewrite the path without the use of `../`";
    const N = notes();
    const H = home.path;
    const url = (path: string) => `file://localhost${path}`;
    // `write` rows send "planted" to the encoded path header as the interface does; the others send `path`.
    const cases: {
      what: string;
      operation: string;
      path?: string;
      header?: string;
      options?: unknown;
      expected: unknown;
    }[] = [
      {
        what: "a link to a file outside, read",
        operation: "fs.read_text_file",
        path: `${N}/link-file.md`,
        expected: forbidden(`${N}/link-file.md`),
      },
      {
        what: "a link to a file outside, stat",
        operation: "fs.stat",
        path: `${N}/link-file.md`,
        expected: forbidden(`${N}/link-file.md`),
      },
      {
        what: "a link to a file outside, exists",
        operation: "fs.exists",
        path: `${N}/link-file.md`,
        expected: forbidden(`${N}/link-file.md`),
      },
      {
        what: "a link to a file outside, written",
        operation: "fs.write_text_file",
        header: encodeURIComponent(`${N}/link-file.md`),
        expected: forbidden(`${N}/link-file.md`),
      },
      {
        what: "a link to a file outside, removed",
        operation: "fs.remove",
        path: `${N}/link-file.md`,
        expected: forbidden(`${N}/link-file.md`),
      },
      {
        what: "a link to a folder outside, listed",
        operation: "fs.read_dir",
        path: `${N}/link-dir`,
        expected: forbidden(`${N}/link-dir`),
      },
      {
        what: "a file through a linked folder, read",
        operation: "fs.read_text_file",
        path: `${N}/link-dir/secret.md`,
        expected: forbidden(`${N}/link-dir/secret.md`),
      },
      {
        what: "a file through a linked folder, stat",
        operation: "fs.stat",
        path: `${N}/link-dir/secret.md`,
        expected: forbidden(`${N}/link-dir/secret.md`),
      },
      {
        what: "a new file through a linked folder",
        operation: "fs.write_text_file",
        header: encodeURIComponent(`${N}/link-dir/planted.md`),
        expected: forbidden(`${N}/link-dir/planted.md`),
      },
      {
        what: "a dangling link to outside, written",
        operation: "fs.write_text_file",
        header: encodeURIComponent(`${N}/dangling.md`),
        expected: forbidden(`${N}/dangling.md`),
      },
      // Removal below the path given is not offered at all: the scope could not be checked entry by entry.
      {
        what: "a folder with a link to outside, removed with its contents",
        operation: "fs.remove",
        path: `${H}/Trap`,
        options: { recursive: true },
        expected: {
          error:
            "invalid args `options` for command `fs.remove`: recursive removal is not offered: remove what the folder holds one entry at a time",
        },
      },
      {
        what: "a percent-encoded .. in the write header",
        operation: "fs.write_text_file",
        header: `${encodeURIComponent(`${N}/`)}%2e%2e%2F%2e%2e%2Fplanted.md`,
        expected: { error: traversal },
      },
      {
        what: "a literal %2e%2e in a plain path, which stays a name",
        operation: "fs.read_text_file",
        path: `${N}/%2e%2e/%2e%2e/etc/passwd`,
        expected: {
          error: `failed to open file at path: ${N}/%2e%2e/%2e%2e/etc/passwd with error: No such file or directory`,
        },
      },
      {
        what: "a file URL of another host",
        operation: "fs.read_text_file",
        path: `file://otherhost${N}/inside.md`,
        expected: invalidPath("fs.read_text_file", "URL is not a valid path"),
      },
      {
        what: "a file URL of localhost inside home",
        operation: "fs.read_text_file",
        path: url(`${N}/inside.md`),
        expected: { value: "inside" },
      },
      {
        what: "a file URL of localhost outside home",
        operation: "fs.read_text_file",
        path: url("/etc/passwd"),
        expected: forbidden("/etc/passwd"),
      },
      {
        what: "a file URL climbing out with encoded dots",
        operation: "fs.read_text_file",
        path: url(`${H}/%2e%2e/%2e%2e/etc/passwd`),
        expected: forbidden("/etc/passwd"),
      },
      {
        what: "a file URL of a link to outside",
        operation: "fs.read_text_file",
        path: url(`${N}/link-file.md`),
        expected: forbidden(`${N}/link-file.md`),
      },
      {
        what: "a file in a hidden folder, read",
        operation: "fs.read_text_file",
        path: `${H}/.ssh/id_ed25519`,
        expected: forbidden(`${H}/.ssh/id_ed25519`),
      },
      {
        what: "a hidden folder, listed",
        operation: "fs.read_dir",
        path: `${H}/.ssh`,
        expected: forbidden(`${H}/.ssh`),
      },
      {
        what: "a hidden folder's file through the home base directory",
        operation: "fs.read_text_file",
        path: ".ssh/id_ed25519",
        options: { baseDir: 21 },
        expected: forbidden(`${H}/.ssh/id_ed25519`),
      },
      {
        what: "the window state through the app config base directory",
        operation: "fs.stat",
        path: ".window-state.json",
        options: { baseDir: 13 },
        expected: forbidden(`${H}/.config/app.velumark/.window-state.json`),
      },
      {
        what: "an autostart entry, written",
        operation: "fs.write_text_file",
        header: encodeURIComponent(`${H}/.config/autostart/planted.desktop`),
        expected: forbidden(`${H}/.config/autostart/planted.desktop`),
      },
      {
        what: "a shell start-up file, written",
        operation: "fs.write_text_file",
        header: encodeURIComponent(`${H}/.bashrc`),
        expected: forbidden(`${H}/.bashrc`),
      },
      {
        what: "a note of the picked folder",
        operation: "fs.read_text_file",
        path: `${picked}/top.md`,
        expected: { value: "top" },
      },
      // The sub-folder is itself a direct entry of the picked folder: its names show, but not their times.
      {
        what: "a sub-folder of the picked folder, listed",
        operation: "fs.read_dir",
        path: `${picked}/sub`,
        expected: {
          value: [{ name: "deep.md", isDirectory: false, isFile: true, isSymlink: false, mtime: null, version: null }],
        },
      },
      {
        what: "a note in a sub-folder of the picked folder, read",
        operation: "fs.read_text_file",
        path: `${picked}/sub/deep.md`,
        expected: forbidden(`${picked}/sub/deep.md`),
      },
      {
        what: "a note in a sub-folder of the picked folder, written",
        operation: "fs.write_text_file",
        header: encodeURIComponent(`${picked}/sub/planted.md`),
        expected: forbidden(`${picked}/sub/planted.md`),
      },
      {
        what: "a link out of the picked folder",
        operation: "fs.read_text_file",
        path: `${picked}/escape.md`,
        expected: forbidden(`${picked}/escape.md`),
      },
      {
        what: "a NUL byte in a path",
        operation: "fs.read_text_file",
        path: `${N}/inside.md\u0000.txt`,
        expected: invalidPath("fs.read_text_file", "path contains a NUL character"),
      },
      {
        what: "a NUL byte in the write header",
        operation: "fs.write_text_file",
        header: `${encodeURIComponent(`${N}/inside.md`)}%00.txt`,
        expected: { error: "path contains a NUL character" },
      },
      {
        what: "a NUL byte in a file URL",
        operation: "fs.read_text_file",
        path: url(`${N}/inside.md%00.txt`),
        expected: invalidPath("fs.read_text_file", "URL is not a valid path"),
      },
      // "~" is no shorthand for home: the path is relative to the binary's working directory, the test runner's, outside this home.
      {
        what: "a path starting with ~",
        operation: "fs.read_text_file",
        path: "~/Notes/inside.md",
        expected: forbidden("~/Notes/inside.md"),
      },
    ];
    for (const c of cases) {
      const outcome =
        c.header === undefined
          ? await invokeInPage(session, c.operation, {
              path: c.path,
              ...(c.options === undefined ? {} : { options: c.options }),
            })
          : await invokeInPage(session, c.operation, "planted", { path: c.header });
      expect([c.what, outcome]).toEqual([c.what, c.expected]);
    }
    expect(await readdir(join(H, "Trap"))).toEqual(["link-dir"]);
    expect(await readdir(outside)).toEqual(["secret.md"]);
    expect(await readFile(join(outside, "secret.md"), "utf8")).toBe("secret");
    expect(await readdir(join(picked, "sub"))).toEqual(["deep.md"]);
    for (const planted of [join(H, ".bashrc"), join(H, ".config", "autostart"), join(H, "..", "planted.md")])
      expect([planted, await present(planted)]).toEqual([planted, false]);
  });
});
