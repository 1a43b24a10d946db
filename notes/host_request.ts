import type { InvokeArgs, InvokeOptions } from "../bridge/bridge_types.ts";

/** Sends one host operation over the desktop shell's request channel; `T` is the operation's reply shape. */
export function invokeHost<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const bridge = window.__VELUMARK__;
  if (!bridge) return Promise.reject(new Error("The desktop host's request channel is missing"));
  return bridge.invoke(cmd, args, options) as Promise<T>;
}
