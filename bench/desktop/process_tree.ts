import { readdir, readFile } from "node:fs/promises";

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
