/**
 * The stop after the one that holds `active` (`step` 1) or before it (-1), going round; from outside every stop,
 * the first forward and the last back.
 */
export function nextFocusStop<T extends Element>(
  stops: readonly T[],
  active: Element | null,
  step: 1 | -1,
): T | undefined {
  const at = stops.findIndex((stop) => active !== null && stop.contains(active));
  if (at < 0) return step > 0 ? stops[0] : stops[stops.length - 1];
  return stops[(at + step + stops.length) % stops.length];
}
