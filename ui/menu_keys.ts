// Where each key moves the focus, from the item that has it (-1: none) among `count` items.
const MOVES: Record<string, (at: number, count: number) => number> = {
  ArrowDown: (at, count) => (at + 1) % count,
  ArrowUp: (at, count) => (at <= 0 ? count : at) - 1,
  Home: () => 0,
  End: (_at, count) => count - 1,
};

/** Moves the focus among a menu's items by the arrows (round the ends), Home and End; false for any other key. */
export function moveAmongItems(event: KeyboardEvent, items: readonly HTMLElement[]): boolean {
  const move = MOVES[event.key];
  if (move === undefined || items.length === 0) return false;
  event.preventDefault();
  const at = items.findIndex((item) => item === document.activeElement);
  items[move(at, items.length)]?.focus();
  return true;
}
