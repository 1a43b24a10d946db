import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { TestHome } from "../../e2e/desktop/test_home.ts";
import { launchBenchApp, type BenchApp } from "./driven_app.ts";

const APP_PAGE = "velumark://localhost/app/";

// The application page once it shows the open folder and its search is ready; what exists of the views then.
const FOLDER_SHOWN = `
  const deadline = Date.now() + 300000;
  const ready = () => {
    const search = document.querySelector(".search-box input");
    return document.querySelector(".folder-name")?.textContent === args[0] && document.querySelector(".snippet-card") && search && !search.placeholder.startsWith("Indexing");
  };
  while (!ready()) {
    if (Date.now() > deadline) throw new Error("the folder did not open and index in time");
    await new Promise((r) => setTimeout(r, 200));
  }
  return { cards: document.querySelectorAll(".snippet-card").length, rows: document.querySelectorAll(".snippet-item").length };
`;

/** Writes the home's settings as an earlier run left them with `folder` last open, so start-up reopens it. */
async function rememberFolder(home: TestHome, folder: string): Promise<void> {
  const appData = join(home.env.XDG_DATA_HOME ?? "", "app.velumark");
  await mkdir(appData, { recursive: true });
  const recent = { name: folder.split("/").pop(), path: folder, lastOpened: Date.now() };
  await writeFile(join(appData, "config.json"), JSON.stringify({ recentFolders: [recent], lastFolderPath: folder }));
}

/** The application started on `folder` as the last one open, once its page shows it; the cards and rows drawn then. */
export async function launchOn(
  home: TestHome,
  folder: string,
): Promise<{ app: BenchApp; cards: number; rows: number }> {
  await rememberFolder(home, folder);
  const app = await launchBenchApp(home);
  await app.session.navigate(APP_PAGE);
  const shown = await app.runLong<{ cards: number; rows: number }>(FOLDER_SHOWN, folder.split("/").pop());
  return { app, ...shown };
}
