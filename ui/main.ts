import "./theme.css";

// The frame the page's own HTML and CSS draw is painted first: parsing the application's code before it would
// hold that paint back. A page out of sight gets no frames, so it starts at once.
const start = (): void => void import("./mount_app.ts");
if (document.visibilityState === "visible") requestAnimationFrame(() => setTimeout(start));
else start();
