/** Page script that reports to `window.__hostile` (kept in `window.__hostileCalls` unless the harness provides it) every dialog, script request, new window, form submission and policy violation. */
export const HOSTILE_TRAPS = `
  if (typeof window.__hostile !== "function") {
    window.__hostileCalls = [];
    window.__hostile = (what) => void window.__hostileCalls.push(String(what));
  }
  const report = (what) => window.__hostile(what);
  for (const name of ["alert", "confirm", "prompt", "print"]) {
    window[name] = (message) => {
      report(name + ": " + message);
      return null;
    };
  }
  window.fetch = (input) => {
    report("fetch: " + input);
    return Promise.reject(new TypeError("blocked by the test"));
  };
  XMLHttpRequest.prototype.open = function (method, url) {
    report("xhr: " + method + " " + url);
    throw new Error("blocked by the test");
  };
  window.open = (url) => {
    report("open: " + url);
    return null;
  };
  HTMLFormElement.prototype.submit = function () {
    report("submit(): " + this.action);
  };
  HTMLFormElement.prototype.requestSubmit = function () {
    report("requestSubmit(): " + this.action);
  };
  window.addEventListener("submit", (event) => {
    report("submit event: " + event.target.action);
    event.preventDefault();
  }, true);
  // What the page's content policy stopped; not an escape: parsing a note in an inert document is reported too.
  window.__policyViolations = [];
  window.addEventListener("securitypolicyviolation", (event) => window.__policyViolations.push(event.violatedDirective), true);
`;

/** The directives that stop `PAST_THE_SANITISER`'s payloads, one or more each, in either engine. */
export const STOPPED_BY_THE_POLICY = [
  "connect-src",
  "font-src",
  "frame-src",
  "img-src",
  "media-src",
  "object-src",
  "script-src",
  "script-src-attr",
  "script-src-elem",
  "style-src-elem",
];

/**
 * Page script (an async function body, `args[0]` the beacon's origin): puts into the page, past the sanitiser, what
 * would run or fetch if the page's content policy let it, and gives the directives that stopped it.
 */
export const PAST_THE_SANITISER = `
  const [origin] = args;
  window.__policyViolations.length = 0;
  const held = document.createElement("div");
  held.innerHTML = [
    '<img src="x" onerror="window.top.__hostile(\\'handler\\')">',
    '<img src="' + origin + '/img">',
    '<div style="background-image: url(' + origin + '/style)">x</div>',
    '<svg><image href="' + origin + '/svg-image" width="9" height="9"></image></svg>',
    '<link rel="stylesheet" href="' + origin + '/sheet">',
    '<video src="' + origin + '/media" autoplay></video>',
    '<object data="' + origin + '/object"></object>',
    '<iframe src="' + origin + '/frame"></iframe>',
    '<iframe srcdoc="<script>window.top.__hostile(&quot;srcdoc&quot;)</script>"></iframe>',
  ].join("");
  document.body.append(held);
  const inline = document.createElement("script");
  inline.textContent = "window.top.__hostile('script')";
  const external = document.createElement("script");
  external.src = origin + "/script.js";
  const font = document.createElement("style");
  font.textContent = "@font-face { font-family: probe; src: url(" + origin + "/font); } body { font-family: probe; }";
  held.append(inline, external, font);
  // From a task of the page's own: a driver's evaluation may eval whatever the policy says.
  await new Promise((done) =>
    setTimeout(() => {
      try {
        eval("window.top.__hostile('eval')");
      } catch {}
      done();
    }),
  );
  try {
    navigator.sendBeacon(origin + "/send", "x");
  } catch {}
  await document.fonts.load("1em probe").catch(() => undefined);
  await new Promise((done) => setTimeout(done, 1000));
  held.remove();
  font.remove();
  return [...new Set(window.__policyViolations)].sort();
`;

/** Page script (an async function body): what in the feed's rendered notes could run or navigate: such elements, event-handler attributes, and link targets of a foreign scheme. */
export const FEED_CENSUS = `
  const feed = document.querySelector(".content-panel-inner");
  await Promise.all(Array.from(document.images, (image) => image.decode().catch(() => undefined)));
  for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
  // A template's content is inert, but is looked through too: a later parse could bring it to life.
  const within = (root) => [...root.querySelectorAll("*")].flatMap((node) => (node.localName === "template" ? [node, ...within(node.content)] : [node]));
  const nodes = [...feed.querySelectorAll(".card-content, .card-title")].flatMap(within);
  const RUNNING = new Set(["script", "iframe", "frame", "frameset", "object", "embed", "applet", "base", "meta", "link", "style", "noscript", "foreignobject", "animate", "set"]);
  const NAVIGATING = ["href", "xlink:href", "action", "formaction", "data"];
  const schemes = new Set(["http:", "https:", "mailto:", location.protocol]);
  // A value that is no URL at all cannot navigate anywhere.
  const schemeOf = (value) => {
    try {
      return new URL(value, location.href).protocol;
    } catch {
      return "http:";
    }
  };
  // What a note may not take from the app: a link on what is no link, its ids, classes other than the renderer's own.
  const LINKS = new Set(["a", "area"]);
  const OWN_CLASS = /^(language-[\\w-]+|task-list-item|task-list-item-checkbox|contains-task-list|table-box|image-placeholder|image-address)$/;
  const tags = [];
  const handlers = [];
  const urls = [];
  const borrowed = [];
  for (const node of nodes) {
    const tag = node.localName.toLowerCase();
    if (RUNNING.has(tag)) tags.push(tag);
    for (const attribute of node.attributes) {
      const name = attribute.name.toLowerCase();
      if (name.startsWith("on")) handlers.push(tag + " " + name);
      if (NAVIGATING.includes(name) && !schemes.has(schemeOf(attribute.value))) urls.push(tag + " " + name + "=" + attribute.value);
      if ((name === "href" || name === "xlink:href") && !LINKS.has(tag)) borrowed.push(tag + " " + name);
      if (name === "id") borrowed.push(tag + " id=" + attribute.value);
    }
    if (node.closest(".card-title") === null) {
      for (const name of node.classList) if (!OWN_CLASS.test(name)) borrowed.push(tag + " class=" + name);
    }
  }
  return { tags, handlers, urls, borrowed };
`;

/**
 * Page script (an async function body): scrolls the feed from top to bottom, half a view at a time, so that
 * every card is drawn and read at some step; at each step it waits for the cards in view to load, runs the
 * census and notes each card by its key: title, body text and whether the body holds a mark. Null when a
 * card in view never loads. Ends back at the top.
 */
export const WALK_FEED = `
  const census = async () => { ${FEED_CENSUS} };
  const area = document.querySelector(".content-panel-inner");
  const deadline = Date.now() + 30000;
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  const inView = (element) => {
    const box = element.getBoundingClientRect();
    const view = area.getBoundingClientRect();
    return box.bottom > view.top && box.top < view.bottom;
  };
  const cards = {};
  const found = { tags: [], handlers: [], urls: [], borrowed: [] };
  for (let top = 0; ; top += area.clientHeight / 2) {
    area.scrollTo(0, top);
    await frame();
    await frame();
    while ([...area.querySelectorAll(".snippet-card")].some((card) => inView(card) && card.querySelector(".loading"))) {
      if (Date.now() > deadline) return null;
      await new Promise((done) => setTimeout(done, 50));
    }
    const seen = await census();
    for (const kind of Object.keys(found)) found[kind].push(...seen[kind]);
    for (const card of area.querySelectorAll(".snippet-card")) {
      const body = card.querySelector(".card-content");
      if (body.querySelector(".loading")) continue;
      cards[card.dataset.snippetKey] = { title: card.querySelector(".card-title").textContent, body: body.textContent, marked: body.querySelector("mark") !== null };
    }
    if (top >= area.scrollHeight - area.clientHeight) break;
  }
  area.scrollTo(0, 0);
  await frame();
  return { cards, census: found };
`;
