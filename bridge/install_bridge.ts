import { createBridge } from "./create_bridge.ts";
import { preloadConfig } from "./preload_config.ts";

// The shell replaces this literal with the launch's secret token before injecting the script.
const token = "__VELUMARK_LAUNCH_TOKEN__";

// Bound now, so a page script that later replaces window.fetch never sees the token.
const bridge = createBridge(token, window.fetch.bind(window), window);
Object.freeze(bridge.event);
// Only the application page reads the configuration; its request goes out before the page's own scripts load.
if (location.pathname.startsWith("/app/")) bridge.preloadedConfig = preloadConfig(bridge.invoke);

Object.defineProperty(window, "__VELUMARK__", {
  value: Object.freeze(bridge),
  writable: false,
  configurable: false,
  enumerable: false,
});
