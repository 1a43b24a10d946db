import { spawn, type ChildProcess } from "node:child_process";
import { stop } from "./processes.ts";

/** An X display of our own with a small window manager, so maximize and full screen work. */
export interface TestDisplay {
  name: string;
  close(): Promise<void>;
}

function displayNumber(xvfb: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3]?.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

/** Starts Xvfb on a free display number and openbox on it. */
export async function startDisplay(): Promise<TestDisplay> {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const name = `:${await displayNumber(xvfb)}`;
  const windowManager = spawn("openbox", ["--sm-disable"], { env: { ...process.env, DISPLAY: name }, stdio: "ignore" });
  return {
    name,
    async close() {
      await stop(windowManager);
      await stop(xvfb);
    },
  };
}
