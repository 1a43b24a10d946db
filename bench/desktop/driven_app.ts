import { startDriven } from "../../e2e/desktop/driven_process.ts";
import type { TestHome } from "../../e2e/desktop/test_home.ts";
import type { WebDriverSession } from "../../e2e/desktop/webdriver.ts";
import { TEST_APP_BINARY } from "../paths.ts";

const POLL_MS = 250;

/** The test flavour of the application (or another program the driver can run) under WebDriver, with the pid of its main process. */
export interface BenchApp {
  session: WebDriverSession;
  pid: number;
  /** Runs `body` in the page without holding a WebDriver command open, for work longer than a command may take. */
  runLong<T>(body: string, ...args: unknown[]): Promise<T>;
  quit(): Promise<void>;
}

export async function launchBenchApp(
  home: TestHome,
  binary = TEST_APP_BINARY,
  args: readonly string[] = [],
): Promise<BenchApp> {
  const app = await startDriven(home, binary, args);
  const { session } = app;
  return {
    session,
    pid: app.pid,
    async runLong<T>(body: string, ...args: unknown[]): Promise<T> {
      await session.run(
        `window.__benchOutcome = undefined;
         (async (...args) => { ${body} })(...args).then((value) => (window.__benchOutcome = { value }), (e) => (window.__benchOutcome = { thrown: String(e) }));`,
        ...args,
      );
      for (;;) {
        await new Promise((resolve) => setTimeout(resolve, POLL_MS));
        const outcome = await session.run<{ value?: T; thrown?: string } | null>(
          `return window.__benchOutcome ?? null;`,
        );
        if (outcome?.thrown !== undefined) throw new Error(outcome.thrown);
        if (outcome) return outcome.value as T;
      }
    },
    quit: () => app.quit(),
  };
}
