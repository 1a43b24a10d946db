import { afterEach, describe, expect, it } from "vitest";
import { cardText } from "./card_text.ts";
import { loadingSnippetIds, snippetContents } from "./stores.ts";

afterEach(() => {
  snippetContents.set(new Map());
  loadingSnippetIds.set(new Set());
});

function follow(key: string): { seen: (string | undefined)[]; stop: () => void } {
  const seen: (string | undefined)[] = [];
  const stop = cardText(key).subscribe((text) => seen.push(text));
  return { seen, stop };
}

describe("cardText", () => {
  it("tells a card its own text, nothing while it loads, and stays quiet about other keys", () => {
    snippetContents.set(new Map([["2024-05-01|Plan", "plan"]]));
    const plan = follow("2024-05-01|Plan");
    const trip = follow("2024-05-02|Trip");

    loadingSnippetIds.set(new Set(["2024-05-02|Trip"]));
    snippetContents.update((contents) => new Map(contents).set("2024-05-02|Trip", "trip"));
    loadingSnippetIds.set(new Set());
    snippetContents.update((contents) => new Map(contents).set("2024-05-01|Plan", "plan"));

    expect(plan.seen).toEqual(["plan"]);
    expect(trip.seen).toEqual([undefined, "trip"]);

    loadingSnippetIds.set(new Set(["2024-05-01|Plan"]));
    expect(plan.seen).toEqual(["plan", undefined]);
    plan.stop();
    trip.stop();
  });

  it("starts a later subscriber of the same key from the current text and forgets a key nobody follows", () => {
    const first = follow("k");
    snippetContents.set(new Map([["k", "one"]]));
    const second = follow("k");
    expect(second.seen).toEqual(["one"]);
    first.stop();
    second.stop();

    snippetContents.set(new Map([["k", "two"]]));
    expect(first.seen).toEqual([undefined, "one"]);
    expect(follow("k").seen).toEqual(["two"]);
  });
});
