// The web game in a headless browser, played as a player plays it: the built site served on
// 127.0.0.1, opened in Chromium on a phone-sized screen, and tapped with real touch and mouse
// events at the canvas points where the market's shelves are drawn. The game's state comes from
// the automation protocol in the page (Module.greengrocer).
//
//   node browser-test.mjs [--site FOLDER] [--screenshot FILE]
//
// FOLDER defaults to build/web/site, FILE to docs/web-first-moves.png (the first moves as the
// game drew them). The browser is $GG_CHROMIUM, or chromium (or chromium-browser) on the PATH.

import assert from "node:assert/strict";
import { accessSync, constants, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { serveFolder } from "../../scripts/serve-web.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");

function Options() {
  const options = {
    site: path.join(repo, "build/web/site"),
    screenshot: path.join(repo, "docs/web-first-moves.png"),
  };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--site" && args[i + 1]) options.site = path.resolve(args[++i]);
    else if (args[i] === "--screenshot" && args[i + 1]) options.screenshot = path.resolve(args[++i]);
    else {
      console.error("usage: node browser-test.mjs [--site FOLDER] [--screenshot FILE]");
      process.exit(2);
    }
  }
  return options;
}

// The browser: a path or command in $GG_CHROMIUM, else the first chromium on the PATH.
function FindChromium() {
  const candidates = process.env.GG_CHROMIUM ? [process.env.GG_CHROMIUM] : ["chromium", "chromium-browser"];
  for (const candidate of candidates) {
    const places = candidate.includes("/")
      ? [path.resolve(candidate)]
      : (process.env.PATH ?? "").split(path.delimiter).filter(Boolean).map((dir) => path.join(dir, candidate));
    for (const place of places) {
      try {
        accessSync(place, constants.X_OK);
        return place;
      } catch {}
    }
  }
  throw new Error("no Chromium found: install Debian's chromium, or set GG_CHROMIUM to the browser's path");
}

// A phone held upright: 390 x 844 CSS pixels at 3 device pixels a CSS pixel, with touch.
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Before any of the page's scripts: vibrations are written down, and audio contexts start held
// back, as a browser holds them until the player first touches the page.
function RecordDevices() {
  window.vibrations = [];
  Object.defineProperty(Navigator.prototype, "vibrate", {
    configurable: true,
    value(pattern) {
      window.vibrations.push(pattern);
      return true;
    },
  });
  const Real = window.AudioContext;
  if (Real) {
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        this.suspend();
      }
    };
  }
}

// Opens the game in a fresh page of `context` and waits for its first drawn frame. The page's
// console errors and uncaught errors are collected in page.errors.
async function OpenGame(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") page.errors.push(message.text());
  });
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(url);
  await WaitForFirstFrame(page);
  return page;
}

async function WaitForFirstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.firstFrameMs > 0 && Module.greengrocer, null, {
    timeout: 60000,
  });
}

// One protocol command; an error reply fails the test.
async function Run(page, line) {
  const reply = await page.evaluate((command) => Module.greengrocer(command), line);
  assert.ok(!reply.startsWith('{"error":'), `${line} answered ${reply}`);
  return reply;
}

async function State(page) {
  return JSON.parse(await Run(page, "state"));
}

// Where a target is drawn, in CSS pixels of the viewport.
async function TargetPoint(page, target) {
  const point = await page.evaluate((t) => Module.greengrocerTargetPoint(t), target);
  assert.ok(point && point.error === undefined, `${target}: ${point && point.error}`);
  return point;
}

// Polls the state (in the page's own time) until `test` holds for it; returns that state.
async function WaitForState(page, what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  let state;
  for (;;) {
    state = await State(page);
    if (test(state)) return state;
    if (Date.now() > end) assert.fail(`waited ${timeout} ms for ${what}; the state is ${JSON.stringify(state)}`);
    await page.waitForTimeout(50);
  }
}

const Platform = (state, id) => state.platforms.find((p) => p.id === id);
const Foods = (platform) => platform.slots.filter((s) => s !== null);
const BoardFilled = (state) => {
  const open = state.platforms.filter((p) => !p.locked);
  return open.length > 0 && open.every((p) => Foods(p).length > 0);
};
const SoundState = (page) => page.evaluate(() => Module.greengrocerSound());
// An audio context changes its state a little after it is told to.
const WaitForSound = (page, state, why) =>
  page
    .waitForFunction((s) => Module.greengrocerSound() === s, state, { timeout: 10000 })
    .catch(async () => assert.fail(`${why}: the sound is ${await SoundState(page)}, not ${state}`));
const StoredText = (page) => page.evaluate(() => localStorage.getItem("greengrocer.store"));

async function SetHidden(page, hidden) {
  await page.evaluate((isHidden) => {
    if (isHidden) {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    } else {
      delete document.visibilityState;  // the document's own again
      delete document.hidden;
    }
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// How many different colours a PNG (a data: URL) has, on a grid of its pixels.
async function Colours(page, dataUrl) {
  return page.evaluate(async (url) => {
    const image = await createImageBitmap(await (await fetch(url)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const seen = new Set();
    for (let y = 0; y < image.height; y += 16)
      for (let x = 0; x < image.width; x += 16) seen.add(g.getImageData(x, y, 1, 1).data.join(","));
    return { width: image.width, height: image.height, colours: seen.size };
  }, dataUrl);
}

const checks = [];
const Check = (name, body) => checks.push({ name, body });

// ---- The checks ----------------------------------------------------------------------------

Check("the page fills an upright phone screen, sharp to two pixels a CSS pixel", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  const page = await OpenGame(context, url);
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    return {
      buffer: [canvas.width, canvas.height],
      css: [canvas.clientWidth, canvas.clientHeight],
      loading: document.getElementById("loading").hidden,
      scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
    };
  });
  assert.deepEqual(shown.css, [390, 844]);
  assert.deepEqual(shown.buffer, [780, 1688], "a screen of 3 pixels a CSS pixel is drawn at 2");
  assert.equal(shown.loading, true, "the loading cover goes once the first frame is drawn");
  assert.equal(shown.scrolls, false);
  assert.deepEqual((await State(page)).screen, [780, 1688], "the game's screen is the drawing buffer");
  assert.deepEqual(page.errors, []);
  await context.close();
});

Check("first moves with real taps; the save survives a reload; a hidden page pauses and saves", async (env) => {
  const context = await env.browser.newContext(phone);
  await context.addInitScript(RecordDevices);
  const page = await OpenGame(context, env.url);
  env.firstFrameMs = await page.evaluate(() => Module.firstFrameMs);

  await WaitForState(page, "the deal to fill the open shelves", BoardFilled);
  await WaitForSound(page, "suspended", "the browser holds the sound back before a touch");

  const one = await TargetPoint(page, "platform:1");
  await page.touchscreen.tap(one.x, one.y);
  let state = await WaitForState(page, "platform 1 selected", (s) => s.selected !== null);
  assert.equal(state.selected.platform, 1);
  assert.equal(state.selected.kind, "Banana");
  await WaitForSound(page, "running", "the first touch starts the sound");
  assert.deepEqual(await page.evaluate(() => window.vibrations), [50], "a selection pulses medium");

  const two = await TargetPoint(page, "platform:2");
  await page.touchscreen.tap(two.x, two.y);
  state = await WaitForState(page, "the run on platform 2", (s) => s.selected === null && Foods(Platform(s, 2)).length === 9);
  assert.deepEqual(Foods(Platform(state, 2)), Array(9).fill("Banana"));
  assert.ok(Foods(Platform(state, 1)).length < 8, "the run left platform 1");
  const vibrations = await page.evaluate(() => window.vibrations);
  assert.ok(vibrations.length > 1 && vibrations.slice(1).every((v) => v === 25), `moves pulse light: ${vibrations}`);

  // A hidden page saves everything at once, and neither the game nor its sound goes on.
  await page.evaluate(() => localStorage.removeItem("greengrocer.store"));
  await SetHidden(page, true);
  const hidden = await State(page);
  const saved = JSON.parse(await StoredText(page));
  assert.deepEqual({ ...saved.ints, ...saved.floats }, hidden.store, "the whole store is saved when the page hides");
  await WaitForSound(page, "suspended", "the sound stops while the page is hidden");
  await page.waitForTimeout(500);
  assert.equal((await State(page)).frame, hidden.frame, "no frames run while the page is hidden");
  await SetHidden(page, false);
  await WaitForState(page, "frames again once shown", (s) => s.frame > hidden.frame + 2);
  await WaitForSound(page, "running", "the sound goes on when the page is shown again");

  // The save across a reload: the game's own keys and a pref set through the protocol.
  await Run(page, "pref int money 7");
  const before = (await State(page)).store;
  assert.equal(before.isLocked1, 0);
  assert.equal(before.isLocked4, 1);
  await page.reload();
  await WaitForFirstFrame(page);
  const after = await State(page);
  assert.equal(after.money, 7);
  assert.deepEqual(after.store, before);
  const keys = await page.evaluate(() => Object.keys(localStorage));
  assert.deepEqual(keys, ["greengrocer.store"], "the save is one value under one key");
  assert.deepEqual(page.errors, []);
  await context.close();
});

Check("a tap on the canvas plays as the protocol's tap does", async (env) => {
  const { browser, url } = env;
  // Three fresh pages with the same seed and screen, whose clocks move only through commands, so
  // their frames line up: one tapped with the mouse, one with a finger, one through the protocol.
  // A tap presses in the frame after it and releases in the frame after that, in all three.
  const pages = [];
  for (const how of ["mouse", "touch", "protocol"]) {
    const context = await browser.newContext(phone);
    const page = await OpenGame(context, url + "?automation");
    page.how = how;
    pages.push(page);
  }
  const tap = async (page, target) => {
    if (page.how === "protocol") return Run(page, `tap ${target}`);
    const point = await TargetPoint(page, target);
    if (page.how === "mouse") await page.mouse.click(point.x, point.y);
    else await page.touchscreen.tap(point.x, point.y);
    await Run(page, "frames 1");
  };
  const states = async () => {
    const all = [];
    for (const page of pages) all.push(await State(page));
    return all;
  };
  for (const page of pages) await Run(page, "wait 0.5");
  let [mouse, touch, protocol] = await states();
  assert.ok(BoardFilled(protocol));
  assert.deepEqual(mouse, protocol);

  for (const page of pages) await tap(page, "platform:1");
  for (const page of pages) await Run(page, "frames 30");
  [mouse, touch, protocol] = await states();
  assert.equal(protocol.selected?.platform, 1);
  assert.deepEqual(mouse, protocol, "a mouse click on platform 1");
  assert.deepEqual(touch, protocol, "a touch on platform 1");

  for (const page of pages) await tap(page, "platform:2");
  for (const page of pages) await Run(page, "wait 1");
  [mouse, touch, protocol] = await states();
  assert.equal(Foods(Platform(protocol, 2)).length, 9);
  assert.deepEqual(mouse, protocol, "a mouse click on platform 2");
  assert.deepEqual(touch, protocol, "a touch on platform 2");

  // The first moves as the game drew them, once everything has come to rest.
  const page = pages[2];
  await Run(page, "screenshot /shots/first-moves.png");
  const png = await page.evaluate(() => Module.greengrocerFile("/shots/first-moves.png"));
  assert.ok(png && png.startsWith("data:image/png;base64,"), "the screenshot is in the page's files");
  const picture = await Colours(page, png);
  assert.deepEqual([picture.width, picture.height], [780, 1688]);
  assert.ok(picture.colours > 20, `the screenshot shows the market, not a cleared buffer (${picture.colours} colours)`);
  writeFileSync(env.screenshot, Buffer.from(png.slice(png.indexOf(",") + 1), "base64"));
  for (const page of pages) {
    assert.deepEqual(page.errors, [], page.how);
    await page.context().close();
  }
});

Check("a save that does not read is kept aside, with one error, and the game starts afresh", async ({ browser, url }) => {
  // Damaged while no game runs on the site (a game that is running saves once more as it goes).
  const context = await browser.newContext(phone);
  const blank = await context.newPage();
  await blank.goto(url + "no-game-here");
  await blank.evaluate(() => localStorage.setItem("greengrocer.store", '{"version":1,"ints":{"money":7'));
  await blank.close();
  const page = await OpenGame(context, url);
  const state = await State(page);
  assert.equal(state.money, 0, "the game starts with an empty store");
  assert.equal(page.errors.length, 1, `one error: ${page.errors.join(" | ")}`);
  assert.match(page.errors[0], /store .*could not be read/);
  const aside = await page.evaluate(() =>
    Object.keys(localStorage).filter((k) => k.startsWith("greengrocer.store.unreadable-")).map((k) => localStorage.getItem(k)));
  assert.deepEqual(aside, ['{"version":1,"ints":{"money":7']);
  await context.close();
});

// The cover a tab shows while the game plays in another tab: its text, or null while hidden.
const TabsCover = (page) =>
  page.evaluate(() => {
    const cover = document.getElementById("tabs");
    return cover.hidden ? null : cover.textContent;
  });
const WaitForTabsCover = (page, pattern, why) =>
  page
    .waitForFunction(
      (source) => {
        const cover = document.getElementById("tabs");
        return !cover.hidden && new RegExp(source).test(cover.textContent);
      },
      pattern.source,
      { timeout: 15000 },
    )
    .catch(async () => assert.fail(`${why}: the cover shows ${await TabsCover(page)}`));

Check("in two tabs one plays; the other takes over with the shelf bought and the money spent", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  const first = await OpenGame(context, url);
  await Run(first, "pref int money 100");
  await Run(first, "relaunch");
  await WaitForState(first, "the deal to fill the open shelves", BoardFilled);

  const second = await context.newPage();
  second.errors = [];
  second.on("console", (message) => {
    if (message.type() === "error") second.errors.push(message.text());
  });
  second.on("pageerror", (error) => second.errors.push(error.message));
  await second.goto(url);
  await WaitForTabsCover(second, /open in another tab/, "the second tab says where the game is");
  assert.equal(await TabsCover(first), null, "the first tab plays on");
  const refused = await second.evaluate(() => Module.greengrocer("state"));
  assert.match(refused, /^\{"error":"the game is open in another tab/, "the second tab does not start a game of its own");

  // The first tab buys shelf 4 with a real tap.
  const offered = await State(first);
  const cost = offered.locks.find((l) => l.id === 4).cost;
  assert.ok(cost <= 100, `shelf 4 costs ${cost}`);
  const lock = await TargetPoint(first, "lock:4");
  await first.touchscreen.tap(lock.x, lock.y);
  const bought = await WaitForState(first, "shelf 4 bought and paid", (s) => s.store.isLocked4 === 0 && s.money === 100 - cost);
  assert.equal(Platform(bought, 4).locked, false);

  // The second takes over: the first saves and says the game moved, the second loads that save.
  await second.click("#tabs button");
  await WaitForTabsCover(first, /moved to another tab/, "the first tab says the game moved");
  await WaitForFirstFrame(second);
  const taken = await WaitForState(second, "the deal on the second tab", BoardFilled);
  assert.equal(await TabsCover(second), null);
  assert.equal(taken.money, 100 - cost, "the money spent in the first tab");
  assert.equal(taken.store.isLocked4, 0, "the shelf bought in the first tab");
  assert.equal(Platform(taken, 4).locked, false);
  assert.match(await first.evaluate(() => Module.greengrocer("state")), /another tab/, "the first tab plays no more");

  // The first tab closes without writing over the second's game; the second's save holds it all.
  await Run(second, "tap button:deal");
  await first.close();
  await second.reload();
  await WaitForFirstFrame(second);
  const reloaded = await State(second);
  assert.equal(reloaded.money, 100 - cost);
  assert.equal(reloaded.store.isLocked4, 0);
  assert.deepEqual(first.errors, []);
  assert.deepEqual(second.errors, []);
  await context.close();
});

Check("a customer is served with real taps and pays in coins", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  const page = await OpenGame(context, url);
  await WaitForState(page, "the deal to fill the open shelves", BoardFilled);
  const waiting = (s) => s.customers.some((c) => c.id === 1 && c.phase === "waiting" && c.tappable);
  await WaitForState(page, "the first customer waiting", waiting);
  const tap = async (target) => {
    const point = await TargetPoint(page, target);
    await page.touchscreen.tap(point.x, point.y);
  };
  // Two shelves of eight: the basket holds sixteen.
  await tap("platform:1");
  await WaitForState(page, "platform 1 selected", (s) => s.selected?.platform === 1);
  await tap("customer:1");
  let state = await WaitForState(page, "the first run in the basket", (s) => waiting(s) && s.customers[0].basket.filter(Boolean).length === 8);
  assert.equal(state.customers[0].bar, 0.5);
  await tap("platform:2");
  await WaitForState(page, "platform 2 selected", (s) => s.selected?.platform === 2);
  await tap("customer:1");
  state = await WaitForState(page, "the customer served", (s) => s.customers.some((c) => c.id === 1 && c.phase !== "waiting"));
  state = await WaitForState(page, "the four coins landed", (s) => s.money > 0 && s.coins.flying === 0, 15000);
  assert.equal(state.money, 16, "sixteen Bananas at 1 each");
  assert.equal(state.store.money, 16, "saved as the coins landed");
  assert.equal(state.foodSlider, 0.1);
  assert.equal(state.customerSlider, 0.25);
  await WaitForState(page, "the next customer walking in", (s) => s.customers.some((c) => c.id === 2));
  assert.deepEqual(page.errors, []);
  await context.close();
});

Check("a shelf bought just before the page is hidden and closed is whole when it comes back", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  let page = await OpenGame(context, url);
  await Run(page, "pref int money 100");
  await Run(page, "relaunch");
  await WaitForState(page, "the deal to fill the open shelves", BoardFilled);
  const lock = await TargetPoint(page, "lock:4");
  await page.touchscreen.tap(lock.x, lock.y);
  // Hidden in the lock's shrink, then closed, as a phone does with a tab in the background.
  await WaitForState(page, "shelf 4 bought in play", (s) => Platform(s, 4).locked === false);
  await SetHidden(page, true);
  const saved = JSON.parse(await StoredText(page));
  assert.equal(saved.ints.isLocked4, 0, "the purchase is saved at once");
  assert.equal(saved.ints.money, 60, "with its price");
  await page.close();
  page = await OpenGame(context, url);
  const back = await State(page);
  assert.equal(back.money, 60);
  assert.equal(back.store.isLocked4, 0);
  assert.equal(Platform(back, 4).locked, false);
  assert.deepEqual(page.errors, []);
  await context.close();
});

Check("without WebGL 2 the page says so plainly", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
    };
  });
  const page = await context.newPage();
  const uncaught = [];
  page.on("pageerror", (error) => uncaught.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById("message").hidden, null, { timeout: 30000 });
  const shown = await page.evaluate(() => ({
    message: document.getElementById("message").textContent,
    loading: document.getElementById("loading").hidden,
  }));
  assert.match(shown.message, /needs WebGL 2/);
  assert.equal(shown.loading, true);
  assert.deepEqual(uncaught, []);
  await context.close();
});

// ---- Running them ----------------------------------------------------------------------------

const options = Options();
try {
  accessSync(path.join(options.site, "index.html"));
} catch {
  console.error(`${options.site} has no index.html: build the web preset first`);
  process.exit(1);
}
const executablePath = FindChromium();
const isRoot = process.getuid?.() === 0;
const browser = await chromium.launch({
  executablePath,
  chromiumSandbox: !isRoot,
  args: [
    ...(isRoot ? ["--no-sandbox"] : []),  // root has no sandbox to run in
    "--headless=new",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});
const { server, url } = await serveFolder(options.site);
const env = { browser, url, screenshot: options.screenshot, firstFrameMs: undefined };
console.log(`browser test: ${executablePath} (${browser.version()}) on ${url}`);
let failed = 0;
for (const { name, body } of checks) {
  try {
    await body(env);
    console.log(`ok - ${name}`);
  } catch (error) {
    ++failed;
    console.log(`not ok - ${name}\n${String(error.stack ?? error).replace(/^/gm, "    ")}`);
  }
}
if (env.firstFrameMs !== undefined) console.log(`first frame drawn ${env.firstFrameMs.toFixed(0)} ms after navigation`);
await browser.close();
server.close();
if (failed) {
  console.log(`${failed} of ${checks.length} browser checks failed`);
  process.exit(1);
}
console.log(`all ${checks.length} browser checks passed; the first moves are in ${path.relative(process.cwd(), options.screenshot)}`);
