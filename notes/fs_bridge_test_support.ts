import { lstat, mkdir, mkdtemp, readdir, readFile, rm, stat, unlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { vi } from "vitest";
import type { InvokeArgs, InvokeOptions } from "../bridge/bridge_types.ts";
import { encodeNoteListing } from "./note_listing_test_support.ts";

/** One request the page sent to the host. */
export interface RecordedRequest {
  cmd: string;
  args: InvokeArgs | undefined;
  headers: Record<string, string> | undefined;
}

type Operation = (args: Record<string, unknown>, request: RecordedRequest) => Promise<unknown>;

/** An operation's answer with the reply headers the host would add (the file's version). */
export class WithHeaders {
  constructor(
    readonly value: unknown,
    readonly headers: Record<string, string>,
  ) {}
}

const CHANGED = "the file changed on disk since it was read: ";

/** The version the host tells for a file: modification time in ns, size and inode; null when there is no file. */
export async function hostVersion(path: string): Promise<string | null> {
  const status = await stat(path, { bigint: true }).catch(() => null);
  return status === null ? null : `${status.mtimeNs}.${status.size}.${status.ino}`;
}

// Like the host: a file that is no longer the expected version (or is there at all, for "absent") is refused.
async function checkExpected(path: string, expected: unknown): Promise<void> {
  if (typeof expected !== "string") return;
  const current = await hostVersion(path);
  if (current !== null && (expected === "absent" || current !== expected)) return Promise.reject(`${CHANGED}${path}`);
}

/** A stand-in for the desktop host that serves the file operations from a real temp folder and records each request. */
export interface FsBridgeDouble {
  folder: string;
  requests: RecordedRequest[];
  /** "start <cmd> <path>" and "end <cmd> <path>" in the order the double saw them. */
  timeline: string[];
  /** Replaces the host's answer to one operation. */
  answer(cmd: string, operation: Operation): void;
  /** The host's answer to one operation as it stands, to wrap or put back. */
  operation(cmd: string): Operation;
  /** Holds the next request of `cmd` (on a path holding `path`, if given) until the returned function is called. */
  hold(cmd: string, path?: string): () => void;
  /** Whether a held request has arrived and waits. */
  isHolding(cmd: string): boolean;
  remove(): Promise<void>;
}

/** Makes the double and installs it as the page's bridge, as the desktop shell would. */
export async function installFsBridge(): Promise<FsBridgeDouble> {
  const folder = await mkdtemp(join(tmpdir(), "velumark-notes-"));
  const requests: RecordedRequest[] = [];
  const timeline: string[] = [];
  const held: { cmd: string; path: string | undefined; release: Promise<void>; reached: boolean }[] = [];

  const failure = (what: string, path: string) => (error: unknown) =>
    Promise.reject(`${what}: ${path} with error: ${error instanceof Error ? error.message : String(error)}`);
  const operations = new Map<string, Operation>([
    [
      "fs.read_dir",
      async ({ path }) => {
        const entries = await readdir(String(path), { withFileTypes: true }).catch(
          failure("failed to read directory at path", String(path)),
        );
        return Promise.all(
          entries.map(async (entry) => ({
            name: entry.name,
            isDirectory: entry.isDirectory(),
            isFile: entry.isFile(),
            isSymlink: entry.isSymbolicLink(),
            // Like the host: a regular file's time, except where a status request would be refused.
            ...(entry.isFile() && !entry.name.startsWith(".")
              ? {
                  mtime: Math.trunc((await lstat(join(String(path), entry.name))).mtimeMs),
                  version: await hostVersion(join(String(path), entry.name)),
                }
              : { mtime: null, version: null }),
          })),
        );
      },
    ],
    [
      "fs.list_notes",
      async ({ path }) => {
        const entries = await readdir(String(path), { withFileTypes: true }).catch(
          failure("failed to read directory at path", String(path)),
        );
        const notes = entries.filter((entry) => entry.isFile() && entry.name.endsWith(".md"));
        return encodeNoteListing(
          await Promise.all(
            notes.map(async ({ name }) =>
              // Like the host: a note's time, except where a status request would be refused.
              name.startsWith(".")
                ? { name, mtime: null, version: "" }
                : {
                    name,
                    mtime: Math.trunc((await lstat(join(String(path), name))).mtimeMs),
                    version: (await hostVersion(join(String(path), name))) ?? "",
                  },
            ),
          ),
        );
      },
    ],
    [
      "fs.stat",
      async ({ path }) => {
        const status = await stat(String(path)).catch(failure("failed to get metadata of path", String(path)));
        return {
          isFile: status.isFile(),
          isDirectory: status.isDirectory(),
          mtime: Math.trunc(status.mtimeMs),
          version: await hostVersion(String(path)),
        };
      },
    ],
    [
      "fs.read_text_file",
      async ({ path, maxBytes }) => {
        const bytes = await readFile(String(path)).catch(failure("failed to open file at path", String(path)));
        const version = (await hostVersion(String(path))) ?? "";
        // Like the host: a read cut short at its limit says the whole size.
        const limit = typeof maxBytes === "number" ? Math.min(maxBytes, bytes.byteLength) : bytes.byteLength;
        return new WithHeaders(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + limit), {
          "x-velumark-version": version,
          ...(limit < bytes.byteLength ? { "x-velumark-size": String(bytes.byteLength) } : {}),
        });
      },
    ],
    [
      "fs.write_text_file",
      async (_, request) => {
        const path = decodeURIComponent(request.headers?.path ?? "");
        const options = JSON.parse(request.headers?.options ?? "{}") as { createNew?: boolean; expectVersion?: string };
        await checkExpected(path, options.expectVersion);
        const flag = options.createNew ? "wx" : "w";
        await writeFile(path, new Uint8Array(request.args as Uint8Array), { flag }).catch(
          failure("failed to open file at path", path),
        );
        return new WithHeaders(null, { "x-velumark-version": (await hostVersion(path)) ?? "" });
      },
    ],
    [
      "fs.create_folder",
      async ({ path, name }) => {
        const made = join(String(path), String(name));
        // Like the host: a folder there already is made, anything else of that name fails.
        await mkdir(made).catch(async (error: unknown) => {
          if (
            !(await lstat(made).then(
              (status) => status.isDirectory(),
              () => false,
            ))
          )
            return failure("failed to create folder at path", made)(error);
        });
        return null;
      },
    ],
    [
      "fs.remove",
      async ({ path, expectVersion }) => {
        await lstat(String(path)).catch(failure("failed to get metadata of path", String(path)));
        await checkExpected(String(path), expectVersion);
        await unlink(String(path)).catch(failure("failed to remove path", String(path)));
        return null;
      },
    ],
    [
      "fs.exists",
      async ({ path }) =>
        stat(String(path)).then(
          () => true,
          () => false,
        ),
    ],
  ]);

  async function invoke(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown> {
    const request: RecordedRequest = { cmd, args, headers: options?.headers };
    requests.push(request);
    const named = isNamed(args) ? args : {};
    const path = typeof named.path === "string" ? named.path : decodeURIComponent(options?.headers?.path ?? "");
    timeline.push(`start ${cmd} ${path}`);
    const hold = held.find((entry) => !entry.reached && entry.cmd === cmd && path.includes(entry.path ?? ""));
    if (hold !== undefined) {
      hold.reached = true;
      await hold.release;
      held.splice(held.indexOf(hold), 1);
    }
    const operation = operations.get(cmd);
    if (!operation) return Promise.reject(`no such operation in the double: ${cmd}`);
    try {
      const answer = await operation(named, request);
      const replied = answer instanceof WithHeaders ? answer : new WithHeaders(answer, {});
      return options?.withHeaders === true ? { value: replied.value, headers: replied.headers } : replied.value;
    } finally {
      timeline.push(`end ${cmd} ${path}`);
    }
  }

  vi.stubGlobal("window", { __VELUMARK__: { invoke } });
  return {
    folder,
    requests,
    timeline,
    answer: (cmd, operation) => operations.set(cmd, operation),
    operation(cmd) {
      const operation = operations.get(cmd);
      if (operation === undefined) throw new Error(`no such operation in the double: ${cmd}`);
      return operation;
    },
    hold(cmd, path) {
      let release = () => {};
      held.push({ cmd, path, release: new Promise<void>((resolve) => (release = resolve)), reached: false });
      return () => release();
    },
    isHolding: (cmd) => held.some((entry) => entry.reached && entry.cmd === cmd),
    async remove() {
      vi.unstubAllGlobals();
      await rm(folder, { recursive: true, force: true });
    },
  };
}

function isNamed(args: InvokeArgs | undefined): args is Record<string, unknown> {
  return args !== undefined && !(args instanceof ArrayBuffer) && !ArrayBuffer.isView(args);
}
