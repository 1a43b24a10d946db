/** Drops the page's own loading screen once the application draws a screen of its own in its place. */
export function dropLoadingScreen(): void {
  document.querySelector("#app > .loading-screen")?.remove();
}
