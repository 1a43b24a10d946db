/** A W3C WebDriver session, spoken over HTTP to WebKitWebDriver. */
export class WebDriverSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  /** Opens a session; a binary that does not allow automation never answers, so the request has a deadline. */
  static async create(driverUrl: string, capabilities: Record<string, unknown>): Promise<WebDriverSession> {
    const value = await send<{ sessionId: string }>(
      "POST",
      `${driverUrl}/session`,
      { capabilities: { alwaysMatch: capabilities } },
      60_000,
    );
    return new WebDriverSession(`${driverUrl}/session/${value.sessionId}`, value.sessionId);
  }

  url(): Promise<string> {
    return this.command("GET", "/url");
  }

  async navigate(url: string): Promise<void> {
    await this.command("POST", "/url", { url });
  }

  title(): Promise<string> {
    return this.command("GET", "/title");
  }

  /** Runs `body` as an async function in the page; its resolved value comes back. */
  run<T>(body: string, ...args: unknown[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ thrown: String(e) }));`;
    return this.command("POST", "/execute/async", { script, args });
  }

  windowHandles(): Promise<string[]> {
    return this.command("GET", "/window/handles");
  }

  async click(selector: string): Promise<void> {
    const found = await this.command<Record<string, string>>("POST", "/element", {
      using: "css selector",
      value: selector,
    });
    const element = Object.values(found)[0];
    await this.command("POST", `/element/${element}/click`, {});
  }

  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return this.command("GET", "/window/rect");
  }

  /** Without a size or place, this only restores a maximized window. */
  setWindowRect(rect: { width?: number; height?: number; x?: number; y?: number }): Promise<unknown> {
    return this.command("POST", "/window/rect", rect);
  }

  maximizeWindow(): Promise<unknown> {
    return this.command("POST", "/window/maximize", {});
  }

  /** The page as drawn in the window, as PNG bytes. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
  }

  async close(): Promise<void> {
    await this.command("DELETE", "").catch(() => undefined);
  }

  private command<T>(method: string, path: string, body?: unknown): Promise<T> {
    return send<T>(method, this.base + path, body, 60_000);
  }
}

async function send<T>(method: string, url: string, body: unknown, timeoutMs: number): Promise<T> {
  const init: RequestInit = { method, signal: AbortSignal.timeout(timeoutMs) };
  if (body !== undefined) {
    init.headers = { "Content-Type": "application/json" };
    init.body = JSON.stringify(body);
  }
  const response = await fetch(url, init);
  const reply = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) throw new Error(`${method} ${url}: ${reply.value.error} ${reply.value.message ?? ""}`);
  return reply.value;
}
