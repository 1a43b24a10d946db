import { holdFolderImage } from "../state/index.ts";
import { imagePlaceholder } from "./image_placeholders.ts";

/**
 * Shows the pictures of the notes folder that a card's body names, each from an object URL that the cards share,
 * and a placeholder for one that cannot be read. Answers how to let them go when the body changes or leaves.
 */
export function showFolderImages(body: HTMLElement): () => void {
  const images = [...body.querySelectorAll<HTMLImageElement>("img[data-folder-image]")];
  const releases: (() => void)[] = [];
  for (const image of images) {
    const held = holdFolderImage(image.dataset["folderImage"] ?? "");
    releases.push(held.release);
    held.url.then(
      (url) => {
        if (image.isConnected) image.src = url;
      },
      (error: unknown) => {
        console.warn("[ContentPanel] A picture of the notes folder is not shown:", error);
        image.replaceWith(imagePlaceholder(image));
      },
    );
  }
  return () => {
    // A removed image keeps its decoded picture until the collector takes the element; without its address the
    // web view frees the picture now, which a long scroll past many pictures otherwise piles up.
    for (const image of images) image.removeAttribute("src");
    for (const release of releases) release();
  };
}
