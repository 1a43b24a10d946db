import { readdir, readFile } from "node:fs/promises";
import { run } from "../../e2e/desktop/processes.ts";

const CLOCK_TICKS_PER_SECOND = 100;

// Fields of /proc/<pid>/stat after the command name, which may itself hold spaces.
async function statFields(pid: number): Promise<string[] | null> {
  const text = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
  return text === null ? null : text.slice(text.lastIndexOf(")") + 2).split(" ");
}

/** The process and all its descendants (the web view's helper processes). */
export async function processTree(root: number): Promise<number[]> {
  const pids = (await readdir("/proc")).filter((name) => /^\d+$/u.test(name)).map(Number);
  const parents = new Map<number, number>();
  await Promise.all(
    pids.map(async (pid) => {
      const fields = await statFields(pid);
      if (fields) parents.set(pid, Number(fields[1]));
    }),
  );
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

/** The summed proportional set size of the processes, in MB. */
export async function totalPssMb(pids: readonly number[]): Promise<number> {
  let kilobytes = 0;
  for (const pid of pids) {
    const text = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
    kilobytes += Number(/^Pss:\s+(\d+) kB/mu.exec(text)?.[1] ?? 0);
  }
  return kilobytes / 1024;
}

/** When the process started, in ms since the epoch (to the kernel's 10 ms clock tick). */
export async function processStartEpochMs(pid: number): Promise<number> {
  const fields = await statFields(pid);
  const startTicks = Number(fields?.[19]);
  const uptimeSeconds = Number((await readFile("/proc/uptime", "utf8")).split(" ")[0]);
  const bootEpochMs = Date.now() - uptimeSeconds * 1000;
  return bootEpochMs + (startTicks * 1000) / CLOCK_TICKS_PER_SECOND;
}

/** The web view's web content processes among `pids`, leaving out one that died and awaits its parent. */
export async function webProcesses(pids: readonly number[]): Promise<number[]> {
  const names = await Promise.all(pids.map((pid) => readFile(`/proc/${pid}/comm`, "utf8").catch(() => "")));
  const states = await Promise.all(pids.map(async (pid) => (await statFields(pid))?.[0] ?? "Z"));
  // The kernel cuts a command name at 15 characters.
  return pids.filter((_, i) => names[i]?.startsWith("WebKitWebProces") && states[i] !== "Z");
}

/** The kernel log's out-of-memory lines, or why there are none to show. */
export async function oomReports(): Promise<string> {
  const log = await run("dmesg", []).catch((error: unknown) => `unreadable (${String(error).slice(0, 80)})`);
  const lines = log.split("\n").filter((line) => /out of memory|oom-kill|oom_reaper/iu.test(line));
  return lines.length === 0 ? "none" : lines.slice(-3).join(" | ");
}
