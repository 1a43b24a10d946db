// Where the engine has no `scrollend`: a scroll the browser animates moves the position at every frame.
const STILL_FRAMES = 3;

/** Calls `rested` once the scroll under way in `element` has come to rest; gives the function that stops waiting. */
export function whenScrollRests(element: HTMLElement, rested: () => void): () => void {
  if ("onscrollend" in HTMLElement.prototype) {
    element.addEventListener("scrollend", rested, { once: true });
    return () => element.removeEventListener("scrollend", rested);
  }
  let frame = 0;
  let still = 0;
  let last = element.scrollTop;
  const look = (): void => {
    still = element.scrollTop === last ? still + 1 : 0;
    last = element.scrollTop;
    if (still >= STILL_FRAMES) rested();
    else frame = requestAnimationFrame(look);
  };
  frame = requestAnimationFrame(look);
  return () => cancelAnimationFrame(frame);
}
