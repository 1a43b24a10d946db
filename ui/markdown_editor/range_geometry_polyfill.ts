// jsdom lays nothing out and lacks Range geometry, which the code editor measures; empty boxes stand in,
// the same that jsdom's elements answer.
if (typeof Range !== "undefined" && !Object.hasOwn(Range.prototype, "getClientRects")) {
  Range.prototype.getClientRects = function getClientRects(): DOMRectList {
    return document.body.getClientRects();
  };
  Range.prototype.getBoundingClientRect = function getBoundingClientRect(): DOMRect {
    return document.body.getBoundingClientRect();
  };
}
