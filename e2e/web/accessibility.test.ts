import { describe, expect, it } from "vitest";
import { AXE_SCRIPT, findings, runAxe } from "./axe_check.ts";
import { firstStart, PICKER_SCRIPT, writeOutside, type Note } from "./notes_folder.ts";
import { startWebSuite } from "./web_suite.ts";

const NOTES: Note[] = [
  // Its link definition, drawn as nothing, puts a "Linked from" group in the menu of the card it names.
  { name: "2024-05-01 Budget.md", text: "Numbers for the **quarter**\n\n[meeting]: 2024-05-03%20Meeting%20notes.md" },
  { name: "2024-05-02 Park plan.md", text: "A walk in the park" },
  {
    name: "2024-05-03 Meeting notes.md",
    text: [
      "# Meeting notes",
      "- [x] agenda sent\n- [ ] review the roadmap",
      "See [the plan](https://example.org/plan) first.",
      "```ts\nconst total = sum(items);\n```",
    ].join("\n\n"),
  },
  { name: "2024-05-03 Travel plan.md", text: "> Pack light." },
];

const web = startWebSuite({ initScripts: [PICKER_SCRIPT, AXE_SCRIPT] });

// Reads, redraws and the indexing pass take their time on a busy machine; the auto-save waits 3 s.
const poll = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 20_000 });
const card = (title: string) =>
  web.page.locator(".snippet-card").filter({ has: web.page.locator(".card-title", { hasText: title }) });
const listTitles = () =>
  web.page
    .locator(".snippet-list .snippet-title")
    .evaluateAll((nodes) => nodes.map((node) => node.textContent ?? "").sort());

/** One state of the interface: how it is reached from the one before, and how it is left for the one after. */
interface State {
  name: string;
  reach: () => Promise<void>;
  leave?: () => Promise<void>;
}

const STATES = [
  {
    name: "landing page",
    reach: async () => {
      await web.page.goto(`${web.server.origin}/`);
      await web.page.getByRole("link", { name: "Open Web App" }).waitFor();
    },
  },
  {
    name: "welcome dialog",
    reach: async () => {
      await firstStart(web.page, web.server.origin, NOTES);
      await web.page.goto(`${web.server.origin}/app/`);
      await web.page.locator(".welcome-dialog").waitFor();
    },
  },
  {
    name: "folder open",
    reach: async () => {
      await web.page.getByRole("button", { name: "Select Folder" }).click();
      await web.page.locator(".app-container").waitFor();
      await poll(() => web.page.locator(".card-content:not(:has(.loading))").count()).toBe(NOTES.length);
      await poll(() => web.page.locator(".search-box input").getAttribute("placeholder")).toBe("Search (⌘K)");
    },
  },
  {
    name: "search with hits",
    reach: async () => {
      await web.page.locator(".search-box input").fill("plan");
      await poll(listTitles).toEqual(["Meeting notes", "Park plan", "Travel plan"]);
    },
    leave: () => web.page.locator(".search-box input").press("Escape"),
  },
  {
    name: "folder menu open",
    reach: async () => {
      await web.page.locator(".folder-button").click();
      await web.page.locator(".folder-dropdown .recent-folder-item").waitFor();
    },
    leave: () => web.page.locator(".folder-button").click(),
  },
  {
    name: "card menu open",
    reach: async () => {
      await card("Meeting notes").getByTitle("More options").click();
      await card("Meeting notes").locator(".dropdown-menu").waitFor();
    },
  },
  {
    name: "delete dialog",
    reach: async () => {
      await card("Meeting notes").locator(".dropdown-menu").getByText("Delete").click();
      await web.page.locator(".delete-overlay .delete-dialog").waitFor();
    },
    leave: () => web.page.locator(".delete-dialog").getByRole("button", { name: "Cancel" }).click(),
  },
  {
    name: "about popup",
    reach: async () => {
      await web.page.locator(".app-header").click();
      await web.page.locator(".about-overlay .about-popup").waitFor();
    },
    leave: async () => {
      await web.page.keyboard.press("Escape");
      await web.page.locator(".about-popup").waitFor({ state: "detached" });
    },
  },
  {
    name: "editor open",
    reach: async () => {
      await web.page.locator(".snippet-list .snippet-item", { hasText: "Meeting notes" }).dblclick();
      await poll(() => web.page.locator(".floating-editor .cm-content").textContent()).toContain("agenda sent");
    },
  },
  {
    name: "link offers open",
    reach: async () => {
      await web.page.locator(".floating-editor .cm-content").click();
      await web.page.keyboard.press("Control+End");
      await web.page.keyboard.type("\n[[pla");
      await poll(() => web.page.locator(".cm-tooltip-autocomplete li").count()).toBe(2);
    },
    leave: async () => {
      await web.page.keyboard.press("Escape");
      await web.page.locator(".cm-tooltip-autocomplete").waitFor({ state: "detached" });
    },
  },
  {
    // The file moves on under unsaved edits: the save that follows is refused and asks.
    name: "conflict dialog",
    reach: async () => {
      await writeOutside(web.page, "2024-05-03 Meeting notes.md", "Changed elsewhere");
      await web.page.locator(".floating-editor .cm-content").click();
      await web.page.keyboard.type(" typed here");
      await web.page.locator(".conflict-overlay .conflict-dialog").waitFor({ timeout: 20_000 });
    },
  },
] as const satisfies readonly State[];

type StateName = (typeof STATES)[number]["name"];

const ALL_CARDS = ["2024-05-01|Budget", "2024-05-02|Park plan", "2024-05-03|Meeting notes", "2024-05-03|Travel plan"];
const HIT_CARDS = ["2024-05-02|Park plan", "2024-05-03|Meeting notes", "2024-05-03|Travel plan"];

/**
 * The critical and serious findings of today, per state: each one fixed leaves this list, and none joins it.
 * Colour contrast is apart, in CONTRAST_EXCEPTIONS.
 */
const KNOWN: Record<StateName, readonly string[]> = {
  "landing page": [],
  "welcome dialog": [],
  "folder open": [],
  "search with hits": [],
  "folder menu open": [],
  "card menu open": [],
  "delete dialog": [],
  "about popup": [],
  "editor open": [],
  "link offers open": [],
  "conflict dialog": [],
};

const MUTED_ON_PANEL = "#707070 on #252525, 3.09:1";
const ACCENT_ON_CARD = "#9c27b0 on #1e1e1e, 2.64:1";
// Rows by their place in the list.
const rowTimes = (rows: number[]) =>
  rows.map((row) => `div[aria-posinset="${row}"] > .snippet-time: ${MUTED_ON_PANEL}`);
// One per card: axe names a card by an id the feed makes, which the check leaves out.
const cardIcons = (keys: string[]) =>
  keys.map(() => `article > .card-header > .card-icon[aria-hidden="true"]: #e94560 on #1e1e1e, 4.35:1`);
const APP_NAME = `.app-name: ${MUTED_ON_PANEL}`;
const SELECTED_TIME = 'div[aria-posinset="2"] > .snippet-time: #707070 on #2f2f2f, 2.7:1';
const EDITING_TIME = ".editing > .snippet-time: #707070 on #49264f, 2.53:1";

// CodeMirror names its highlight classes itself: these are the accent-coloured markdown marks.
const EDITING = [
  APP_NAME,
  `.cm-line:nth-child(3) > .ͼa: ${ACCENT_ON_CARD}`,
  `.cm-line:nth-child(6) > .ͼa:nth-child(1): ${ACCENT_ON_CARD}`,
  `.ͼa:nth-child(2): ${ACCENT_ON_CARD}`,
  EDITING_TIME,
  ".editor-icon: #e94560 on #252525, 4:1",
  ...rowTimes([1, 3, 4]),
  `a: ${ACCENT_ON_CARD}`,
  ...cardIcons(ALL_CARDS),
];

/** The colour-contrast findings of today, per state, with the palette's colours and their ratio; they too only shrink. */
const CONTRAST_EXCEPTIONS: Record<StateName, readonly string[]> = {
  "landing page": [
    ".btn: #ffffff on #e94560, 3.82:1",
    ".downloads-label: #71717a on #0f0f17, 3.94:1",
    "footer: #71717a on #0f0f17, 3.94:1",
  ],
  "welcome dialog": [],
  "folder open": [APP_NAME, ...rowTimes([1, 2, 3, 4]), `a: ${ACCENT_ON_CARD}`, ...cardIcons(ALL_CARDS)],
  "search with hits": [
    APP_NAME,
    ...rowTimes([1, 2, 3]),
    "a > mark: #9c27b0 on #786712, 1.12:1",
    `a: ${ACCENT_ON_CARD}`,
    ...cardIcons(HIT_CARDS),
  ],
  // The menu lies over the first row's time.
  "folder menu open": [
    APP_NAME,
    "#recent-folders-label: #707070 on #1e1e1e, 3.36:1",
    `.new-folder > span:nth-child(2): ${ACCENT_ON_CARD}`,
    ...rowTimes([2, 3, 4]),
    `a: ${ACCENT_ON_CARD}`,
    ...cardIcons(ALL_CARDS),
  ],
  "card menu open": [
    APP_NAME,
    `.delete: ${ACCENT_ON_CARD}`,
    ".filename: #707070 on #1e1e1e, 3.36:1",
    ...rowTimes([1, 2, 3, 4]),
    `a: ${ACCENT_ON_CARD}`,
    ...cardIcons(ALL_CARDS),
  ],
  "delete dialog": [APP_NAME, SELECTED_TIME, ...rowTimes([1, 3, 4]), `a: ${ACCENT_ON_CARD}`, ...cardIcons(ALL_CARDS)],
  // The popup's own muted texts and site link, which the check measures since the popup lies over the whole page.
  "about popup": [
    ".about-contact: #707070 on #1e1e1e, 3.36:1",
    `.about-links > a[href$="velumark.app"]: ${ACCENT_ON_CARD}`,
    ".about-version: #707070 on #1e1e1e, 3.36:1",
    APP_NAME,
    SELECTED_TIME,
    ...rowTimes([1, 3, 4]),
    `a[href$="plan"]: ${ACCENT_ON_CARD}`,
    ...cardIcons(ALL_CARDS),
  ],
  "editor open": EDITING,
  // The list of notes adds none of its own.
  "link offers open": EDITING,
  "conflict dialog": [
    APP_NAME,
    EDITING_TIME,
    ".filename: #9c27b0 on #1a1a1a, 2.76:1",
    ...rowTimes([1, 3, 4]),
    `a: ${ACCENT_ON_CARD}`,
    ...cardIcons(ALL_CARDS),
  ],
};

describe("critical and serious accessibility findings, against today's", () => {
  it.each(STATES)("$name", async (state: State & { name: StateName }) => {
    await state.reach();
    const found = findings(await runAxe(web.page));
    // Left before the verdict, so that a failing state does not spoil the next.
    await state.leave?.();
    expect(
      found,
      `${state.name}: "+" is a new finding, to fix; "-" a known one no longer found, to drop from the lists`,
    ).toEqual({ blocking: [...KNOWN[state.name]].sort(), contrast: [...CONTRAST_EXCEPTIONS[state.name]].sort() });
  });
});

// The desktop's high-contrast setting raises every pair the palette fixes to at least 4.5:1.
describe("under the high-contrast setting", () => {
  it.each(STATES)("$name has no colour-contrast finding", async (state: State & { name: StateName }) => {
    await web.page.emulateMedia({ contrast: "more" });
    await state.reach();
    const { contrast } = findings(await runAxe(web.page));
    await state.leave?.();
    expect(contrast, state.name).toEqual([]);
  });
});
