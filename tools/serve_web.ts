// Serves the built interface (the folder given, build/ui from `make web`) on 127.0.0.1 until interrupted.
import { startStaticServer } from "../e2e/web/static_server.ts";

const root = process.argv[2];
if (!root) {
  console.error("usage: serve_web <built interface folder>");
  process.exit(2);
}
const server = await startStaticServer(root);
console.log(`Velumark web: ${server.origin}/app/ (Ctrl+C to stop)`);

const shutdown = () => void server.close().finally(() => process.exit(0));
process.on("SIGINT", shutdown);
process.on("SIGTERM", shutdown);
