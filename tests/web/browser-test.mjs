// The web game in a headless browser, played as a player plays it: the built site served on
// 127.0.0.1, opened in Chromium on a phone-sized screen, and tapped with real touch and mouse
// events at the canvas points where the market's shelves are drawn. The game's state comes from
// the automation protocol in the page (Module.greengrocer). Besides the play: the server's
// compressed copies, the installable page with its offline worker (played offline, and replaced by
// a new build), and at the end what the site weighs on the wire and how long its first frame
// takes against a blank WebGL 2 page.
//
//   node browser-test.mjs [--site FOLDER] [--screenshot FILE] [--only PATTERN | --measures | --frames RATE [--seconds S] [--profile FILE]] [--against FOLDER]...
//
// FOLDER defaults to build/web/site, FILE to docs/web-first-moves.png (the first moves as the
// game drew them). With --only, just the checks whose names match PATTERN run, and no measures.
// With --measures, only the measures run. With --frames RATE, only the measure of the game's frame
// with the processor slowed RATE times: S seconds (60 by default) of busy play by real taps from a
// fresh start, against a blank page that clears a canvas each frame, in three rounds (or N); --profile
// writes the CPU profile of the game's first round to FILE and prints what held its slow frames.
// With --against, the measures also take another build of the site (an older one, say), in the
// same rounds, to set the figures side by side; given more than once, every build named.
// The browser is $GG_CHROMIUM, or chromium (or chromium-browser) on the PATH.

import assert from "node:assert/strict";
import { accessSync, constants, promises as fsp, writeFileSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { chromium } from "playwright-core";

import { PackSite, WireSizes } from "../../apps/web/pack-site.mjs";
import { serveFolder } from "../../scripts/serve-web.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const workerTemplate = path.join(repo, "apps/web/sw.js");

function Options() {
  const options = {
    site: path.join(repo, "build/web/site"),
    screenshot: path.join(repo, "docs/web-first-moves.png"),
  };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--site" && args[i + 1]) options.site = path.resolve(args[++i]);
    else if (args[i] === "--screenshot" && args[i + 1]) options.screenshot = path.resolve(args[++i]);
    else if (args[i] === "--only" && args[i + 1]) options.only = new RegExp(args[++i]);
    else if (args[i] === "--against" && args[i + 1]) (options.against ??= []).push(path.resolve(args[++i]));
    else if (args[i] === "--measures") options.measuresOnly = true;
    else if (args[i] === "--frames" && Number(args[i + 1]) >= 1) options.frames = Number(args[++i]);
    else if (args[i] === "--seconds" && Number(args[i + 1]) > 0) options.seconds = Number(args[++i]);
    else if (args[i] === "--rounds" && Number(args[i + 1]) >= 1) options.rounds = Number(args[++i]);
    else if (args[i] === "--profile" && args[i + 1]) options.profile = path.resolve(args[++i]);
    else if (args[i] === "--lighthouse") options.lighthouse = true;
    else {
      console.error("usage: node browser-test.mjs [--site FOLDER] [--screenshot FILE] [--only PATTERN | --measures | --frames RATE " +
                    "[--seconds S] [--rounds N] [--profile FILE] | --lighthouse [--rounds N]] [--against FOLDER]...");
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
  // The page made the context before the game came, its drawing buffer as large as the game wants
  // it (index.html and WebPage.h agree), so that the buffer is made once.
  assert.equal(await page.evaluate(() => performance.getEntriesByName("greengrocer canvas resized").length), 0,
               "the game had to resize the drawing buffer the page made");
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
  // The tune, asked for at the start and made after the first frame, plays by now.
  await page
    .waitForFunction(() => Object.values(AL.currentCtx.sources).some((s) => s.looping && s.state === 0x1012 /* playing */), null,
                     { timeout: 10000 })
    .catch(() => assert.fail("the tune does not play"));

  const two = await TargetPoint(page, "platform:2");
  await page.touchscreen.tap(two.x, two.y);
  state = await WaitForState(page, "the run on platform 2", (s) => s.selected === null && Foods(Platform(s, 2)).length === 9);
  assert.deepEqual(Foods(Platform(state, 2)), Array(9).fill("Banana"));
  assert.ok(Foods(Platform(state, 1)).length < 8, "the run left platform 1");
  // The foods are on the shelf in the state at once; each pulses as it lands, a moment later.
  await page.waitForFunction(() => window.vibrations.length > 1, null, { timeout: 10000 }).catch(() => {});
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

Check("while another page holds the store, the game writes nothing to it; then it plays on what it holds", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  // A page of the site without the game holds the store, as a tab that plays would (and says so
  // when a tab asks), over a save with progress in it.
  const holder = await context.newPage();
  await holder.goto(url + "no-game-here");
  const progress = '{"version":1,"ints":{"isLocked4":0,"money":345},"floats":{"succeedAmountFood":0.5}}';
  await holder.evaluate((text) => {
    localStorage.setItem("greengrocer.store", text);
    const channel = new BroadcastChannel("greengrocer.store");
    channel.onmessage = (event) => event.data?.type === "who" && channel.postMessage({ type: "here" });
    return new Promise((held) =>
      navigator.locks.request("greengrocer.store", () => {
        held();
        return new Promise((release) => (window.release = release));
      }));
  }, progress);
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.on("console", (message) => message.type() === "error" && page.errors.push(message.text()));
  await page.goto(url);
  await WaitForTabsCover(page, /open in another tab/, "the game waits for the store");
  await page.waitForTimeout(1500);
  assert.equal(await StoredText(page), progress, "nothing written while the store is held elsewhere");
  assert.equal(await page.evaluate(() => Module.firstFrameMs), undefined, "no frame without the store");
  await holder.evaluate(() => window.release());
  await WaitForFirstFrame(page);
  const state = await State(page);
  assert.equal(state.money, 345, "the game plays on the save");
  assert.equal(Platform(state, 4).locked, false, "with the shelf bought");
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The sound card's copy of every sound the page has played, each by a hash of its samples.
const HeardSounds = (page) =>
  page.evaluate(() =>
    Object.values(AL.buffers).filter((b) => b && b.audioBuf).map((b) => {
      const bytes = new Uint8Array(b.audioBuf.getChannelData(0).buffer);
      let h = 2166136261;
      for (let i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 16777619) >>> 0;
      return `${b.audioBuf.length}@${b.frequency}:${h.toString(16)}`;
    }).sort());

Check("the letters, sounds and pictures made in a worker are those the page makes without one", async ({ browser, url }) => {
  // The same start and the same tap on two pages: one with its maker, one in a browser without
  // workers, where the page makes everything itself.
  const made = {};
  for (const how of ["worker", "no worker"]) {
    const context = await browser.newContext(phone);
    if (how === "no worker") await context.addInitScript(() => delete window.Worker);
    const page = await OpenGame(context, url);
    await WaitForState(page, "the deal to fill the open shelves", BoardFilled);
    const one = await TargetPoint(page, "platform:1");
    await page.touchscreen.tap(one.x, one.y);
    await WaitForState(page, "platform 1 selected", (s) => s.selected?.platform === 1);
    await page.waitForFunction((worker) => {
      const m = Module.greengrocerMade();
      return m.letters === 0 && m.sounds === 0 && (!worker || m.pictures === 0);
    }, how === "worker", { timeout: 30000 }).catch(async () =>
      assert.fail(`${how}: still waiting for ${JSON.stringify(await page.evaluate(() => Module.greengrocerMade()))}`));
    await page.waitForFunction(() => Object.values(AL.currentCtx.sources).some((s) => s.looping && s.state === 0x1012), null,
                               { timeout: 10000 }).catch(() => assert.fail(`${how}: the tune does not play`));
    made[how] = { ...(await page.evaluate(() => Module.greengrocerMade())), heard: await HeardSounds(page) };
    made[how].worker = await page.evaluate(() => !!Module.maker);
    assert.deepEqual(page.errors, [], how);
    await context.close();
  }
  const [a, b] = [made["worker"], made["no worker"]];
  assert.equal(a.worker, true, "the page has its maker");
  assert.equal(b.worker, false);
  assert.equal(a.atlas, b.atlas, "the atlas, letter for letter");
  assert.ok(a.heard.length >= 2, `the tune and the select were heard: ${a.heard}`);
  assert.deepEqual(a.heard, b.heard, "what the sound card plays, sample for sample");
  const both = Object.keys(b.made).filter((name) => name in a.made);
  assert.ok(both.length >= 5, `pictures painted on both pages: ${both}`);
  for (const name of both) assert.equal(a.made[name], b.made[name], name);
});

Check("with the WebAssembly served under another type the page downloads it once, and a reload never takes itself for another tab", async ({ browser, site }) => {
  // Some static hosts send .wasm as application/octet-stream: the browser will not compile it as
  // it downloads, and the page compiles the whole download instead of fetching it again.
  const served = await serveFolder(site, 0, { types: { ".wasm": "application/octet-stream" } });
  let downloads = 0;
  served.server.on("request", (request) => (downloads += request.url === "/greengrocer.wasm"));
  const context = await browser.newContext({ ...phone, serviceWorkers: "block" });
  await context.addInitScript(() => {
    // Whether the cover that says the game is in another tab ever shows on this load.
    document.addEventListener("DOMContentLoaded", () => {
      const cover = document.getElementById("tabs");
      new MutationObserver(() => !cover.hidden && (window.sawElsewhere = true)).observe(cover, { attributes: true });
    });
  });
  try {
    const page = await OpenGame(context, served.url);
    assert.equal(downloads, 1, "one download of the WebAssembly");
    await WaitForState(page, "the deal", BoardFilled);
    for (let i = 0; i < 3; ++i) {
      await page.reload();
      await WaitForFirstFrame(page);
      await page.waitForTimeout(2500);  // as long again as a slow start's lock may take to come
      assert.equal(await page.evaluate(() => window.sawElsewhere ?? false), false, `reload ${i + 1}: never "open in another tab"`);
      assert.ok(BoardFilled(await State(page)), `reload ${i + 1} plays`);
    }
    assert.equal(downloads, 4, "one request for it a load");
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    served.server.close();
  }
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

Check("the settings open with real taps; sound turned off stays off after a reload", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  await context.addInitScript(RecordDevices);
  let page = await OpenGame(context, url);
  await Run(page, "pref int money 10");  // past the guided first game
  await Run(page, "relaunch");
  let state = await WaitForState(page, "the interface", (s) => s.ui && s.ui.settings);
  assert.deepEqual(state.ui.settings, { open: false, sound: true, vibration: true }, "both on at a fresh start");
  const tap = async (target) => {
    const point = await TargetPoint(page, target);
    await page.touchscreen.tap(point.x, point.y);
  };
  await tap("button:settings");
  await WaitForState(page, "the settings open", (s) => s.ui.settings.open);
  // The toggles slide out of the gear: press the sound one once it has come to rest (on a busy
  // machine a frame takes long, and a toggle still sliding is gone from where it was asked for).
  await page.waitForFunction(
    () => {
      const point = Module.greengrocerTargetPoint("button:sound");
      const last = window.lastSoundPoint;
      window.lastSoundPoint = point;
      return !point.error && last && !last.error && point.x === last.x && point.y === last.y;
    },
    null,
    { timeout: 10000, polling: 200 },
  );
  await tap("button:sound");
  state = await WaitForState(page, "sound off", (s) => s.ui.settings.sound === false);
  assert.equal(state.store.sound, 0, "stored at once");
  assert.equal(state.ui.settings.vibration, true);
  const saved = JSON.parse(await StoredText(page));
  assert.equal(saved.ints.sound, 0, "and saved in the page's storage");
  await page.reload();
  await WaitForFirstFrame(page);
  state = await WaitForState(page, "the interface after the reload", (s) => s.ui && s.ui.settings);
  assert.equal(state.ui.settings.sound, false, "still off after a reload");
  assert.equal(state.store.sound, 0);
  assert.ok(!state.events.some((e) => e[0] === "sound"), `the music is not heard: ${JSON.stringify(state.events)}`);
  // With sound off, a select is not heard; its pulse is still sent.
  await Run(page, "state");
  await WaitForState(page, "the board filled", BoardFilled);
  await tap("platform:1");
  state = await WaitForState(page, "platform 1 selected", (s) => s.selected?.platform === 1);
  assert.ok(!state.events.some((e) => e[0] === "sound"), `no sound is heard: ${JSON.stringify(state.events)}`);
  assert.ok(state.events.some((e) => e[0] === "haptic"), "the pulse still comes");
  assert.deepEqual(page.errors, []);
  await context.close();
});

Check("a phone held sideways shows the card that asks for it upright, and the game waits", async ({ browser, url }) => {
  const sideways = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const context = await browser.newContext(sideways);
  const page = await OpenGame(context, url);
  await page.waitForTimeout(300);
  const a = await State(page);
  await page.waitForTimeout(700);
  const b = await State(page);
  assert.equal(b.time, a.time, "no game time passes while the phone is sideways");
  await page.setViewportSize({ width: 390, height: 844 });
  await WaitForState(page, "the game going on upright", (s) => s.time > b.time + 0.2);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The page and the game speak the first of the browser's languages the game has, by language and
// then by region; a second tab of a German player says so in German.
Check("the page and the game speak the first of the browser's languages the game has", async ({ browser, url }) => {
  const cases = [
    { languages: ["de-AT", "en"], chosen: "de", level: "Level 1", play: "Hier spielen" },
    { languages: ["pt-PT", "es"], chosen: "pt-BR", level: "Nível 1", play: "Jogar aqui" },
    { languages: ["ja", "fr-CA", "de"], chosen: "fr", level: "Niveau 1", play: "Jouer ici" },
    { languages: ["en-GB", "de"], chosen: "en", level: "Level 1", play: "Play here" },
    { languages: ["tlh", "ja"], chosen: "en", level: "Level 1", play: "Play here" },
  ];
  for (const c of cases) {
    const context = await browser.newContext(phone);
    await context.addInitScript((languages) => {
      Object.defineProperty(Navigator.prototype, "languages", { get: () => languages });
      Object.defineProperty(Navigator.prototype, "language", { get: () => languages[0] });
    }, c.languages);
    const page = await OpenGame(context, url);
    const state = await WaitForState(page, "the level's caption", (s) => s.ui.levelText !== "");
    const said = `${c.languages}`;
    assert.equal(state.ui.language, c.chosen, said);
    assert.equal(state.ui.levelText, c.level, said);
    assert.equal(await page.evaluate(() => document.documentElement.lang), c.chosen, said);
    assert.equal(await page.evaluate(() => document.querySelector("#tabs button").textContent), c.play, said);
    if (c.chosen === "de") {
      const second = await context.newPage();
      await second.goto(url);
      await WaitForTabsCover(second, /in einem anderen Tab/, "the second tab says where the game is, in German");
    }
    assert.deepEqual(page.errors, [], said);
    await context.close();
  }
});

Check("a pinch on the canvas zooms nothing and moves nothing", async ({ browser, url }) => {
  const context = await browser.newContext(phone);
  const page = await OpenGame(context, url);
  await Run(page, "pref int money 10");  // past the guided first game
  await Run(page, "relaunch");
  const before = await WaitForState(page, "the deal to fill the open shelves", BoardFilled);
  // Whether the page keeps each two-finger move from the browser (headless Chromium zooms no page,
  // so what keeps a phone's browser from zooming is looked at: the page's handling and the
  // canvas' touch-action).
  await page.evaluate(() => {
    window.pinchMoves = [];
    window.addEventListener("touchmove", (event) => event.touches.length === 2 && window.pinchMoves.push(event.defaultPrevented));
  });
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 5, radiusY: 5, force: 1 })) });
  // Two fingers that start close together on the market and spread apart, as a zoom would.
  const [cx, cy] = [195, 460];
  await touch("touchStart", [[cx - 20, cy - 20], [cx + 20, cy + 20]]);
  for (let step = 1; step <= 10; ++step) {
    const d = 20 + step * 12;
    await touch("touchMove", [[cx - d, cy - d], [cx + d, cy + d]]);
  }
  await touch("touchEnd", []);
  await page.waitForTimeout(800);
  const seen = await page.evaluate(() => ({
    kept: window.pinchMoves,
    touchAction: getComputedStyle(document.getElementById("canvas")).touchAction,
    scale: visualViewport.scale,
  }));
  assert.ok(seen.kept.length > 0 && seen.kept.every(Boolean), `every two-finger move kept from the browser: ${seen.kept}`);
  assert.equal(seen.touchAction, "none", "the canvas lets the browser pan and zoom nothing");
  assert.equal(seen.scale, 1);
  const after = await State(page);
  assert.deepEqual(after.platforms.map((p) => p.slots), before.platforms.map((p) => p.slots), "no food moved");
  assert.equal(after.money, before.money);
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

// ---- The server, the installable page and playing offline ------------------------------------

// One request to the server as it is sent and answered: status, headers and the body's bytes as
// they came (not decoded).
function Ask(url, { method = "GET", headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on("error", reject);
    request.end();
  });
}
const Decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

Check("the server sends the compressed copy a browser takes, and the file as it is to one that takes none", async ({ url, site }) => {
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/$/, "the server listens on 127.0.0.1 only");
  const files = [
    ["greengrocer.wasm", "application/wasm"],
    ["greengrocer.js", "text/javascript; charset=utf-8"],
    ["index.html", "text/html; charset=utf-8"],
    ["manifest.webmanifest", "application/manifest+json"],
    ["sw.js", "text/javascript; charset=utf-8"],
  ];
  const cases = [
    { accept: "gzip, deflate, br", coding: "br" },
    { accept: "br;q=0.9, gzip;q=1", coding: "br" },  // brotli whenever it is taken: it is the smaller
    { accept: "gzip, deflate", coding: "gzip" },
    { accept: "gzip, br;q=0", coding: "gzip" },
    { accept: "*", coding: "br" },
    { accept: "identity", coding: undefined },
    { accept: "gzip;q=0, br;q=0", coding: undefined },
    { accept: undefined, coding: undefined },
  ];
  for (const [name, type] of files) {
    const original = await fsp.readFile(path.join(site, name));
    for (const { accept, coding } of cases) {
      const what = `${name} to Accept-Encoding: ${accept}`;
      const headers = accept === undefined ? {} : { "Accept-Encoding": accept };
      const got = await Ask(url + name, { headers });
      assert.equal(got.status, 200, what);
      assert.equal(got.headers["content-encoding"], coding, what);
      assert.equal(got.headers["content-type"], type, what);
      assert.equal(got.headers.vary, "Accept-Encoding", what);
      assert.equal(Number(got.headers["content-length"]), got.body.length, what);
      assert.ok((coding ? Decoders[coding](got.body) : got.body).equals(original), `${what}: the file's own bytes`);
      if (coding) assert.ok(got.body.length < original.length, `${what}: fewer bytes`);
      const again = await Ask(url + name, { headers: { ...headers, "If-None-Match": got.headers.etag } });
      assert.equal(again.status, 304, `${what}, asked again with its ETag`);
      assert.equal(again.body.length, 0, what);
      const head = await Ask(url + name, { method: "HEAD", headers });
      assert.equal(head.headers["content-length"], got.headers["content-length"], `HEAD ${what}`);
      assert.equal(head.body.length, 0, `HEAD ${what}`);
    }
  }
  // A picture has no compressed copy: it is compressed already.
  const icon = await Ask(url + "icon-192.png", { headers: { "Accept-Encoding": "gzip, deflate, br" } });
  assert.equal(icon.headers["content-encoding"], undefined);
  assert.equal(icon.headers["content-type"], "image/png");
  assert.ok(icon.body.equals(await fsp.readFile(path.join(site, "icon-192.png"))));
  for (const [address, method, status] of [
    ["no-such-file", "GET", 404],
    ["..%2f..%2fCMakeLists.txt", "GET", 403],
    ["index.html", "POST", 405],
  ])
    assert.equal((await Ask(url + address, { method })).status, status, `${method} ${address}`);
});

// Waits until the site's worker controls the page and is done taking over.
const WaitForWorker = (page) =>
  page.waitForFunction(() => navigator.serviceWorker?.controller?.state === "activated", null, { timeout: 30000 });
// The page's caches of builds, each with the files it holds (paths under the site).
const Caches = (page) =>
  page.evaluate(async () => {
    const all = {};
    for (const name of await caches.keys()) {
      if (!name.startsWith("greengrocer / ")) continue;  // the worker's notes of which page plays which build
      const requests = await (await caches.open(name)).keys();
      all[name] = requests.map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return all;
  });
const CacheName = (version) => `greengrocer / ${version}`;
async function BuildOf(site) {
  const worker = await fsp.readFile(path.join(site, "sw.js"), "utf8");
  const version = /const version = "([0-9a-f]+)";/.exec(worker)?.[1];
  assert.ok(version, "the site's worker carries its build's version");
  return version;
}
// The site's own files: everything the worker keeps.
const KeptFiles = async (site) =>
  (await fsp.readdir(site)).filter((name) => !/\.(gz|br)$/.test(name) && name !== "sw.js").sort();

// How a picture (at an address of the page) looks: its size, and its pixels on a grid as 0..1.
const LookAt = (page, address) =>
  page.evaluate(async (src) => {
    const image = await createImageBitmap(await (await fetch(src)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, image.width, image.height).data;
    const pixels = [];
    const step = Math.max(1, Math.floor(image.width / 64));
    for (let y = 0; y < image.height; y += step)
      for (let x = 0; x < image.width; x += step) {
        const i = (y * image.width + x) * 4;
        pixels.push({ x: (x + 0.5) / image.width, y: (y + 0.5) / image.height, rgba: [...data.slice(i, i + 4)].map((v) => v / 255) });
      }
    return { width: image.width, height: image.height, pixels };
  }, address);
const Hex = (rgba) => "#" + rgba.slice(0, 3).map((v) => Math.round(v * 255).toString(16).padStart(2, "0")).join("");

Check("the page installs: a manifest with icons of the game's own, and a worker that keeps the site", async ({ browser, url, site }) => {
  const context = await browser.newContext(phone);
  const page = await OpenGame(context, url);
  const links = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel="manifest"]')?.href,
    touchIcon: document.querySelector('link[rel="apple-touch-icon"]')?.href,
    theme: document.querySelector('meta[name="theme-color"]')?.content,
    background: getComputedStyle(document.body).backgroundColor,
  }));
  assert.ok(links.manifest && links.touchIcon, "the page links its manifest and its touch icon");
  const manifest = await page.evaluate(async (address) => (await fetch(address)).json(), links.manifest);
  assert.equal(manifest.name, "greengrocer");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "portrait");
  assert.equal(new URL(manifest.start_url, links.manifest).href, url, "it starts on the game's page");
  assert.equal(manifest.theme_color, links.theme, "the page's theme colour");
  const [r, g, b] = links.background.match(/\d+/g).map(Number);
  assert.equal(manifest.background_color, Hex([r / 255, g / 255, b / 255]), "the page's own background, for the splash");

  // Each icon as large as it says, painted to its edges (a phone cuts its own shape from it) with
  // the game's banana, all of it inside the circle that every such shape keeps.
  const banana = ([r, g, b]) => r > 0.8 && g > 0.62 && b < 0.45;
  for (const size of [192, 512])
    for (const purpose of ["any", "maskable"])
      assert.ok(manifest.icons.some((i) => i.sizes === `${size}x${size}` && i.purpose.split(" ").includes(purpose)), `${size} ${purpose}`);
  const icons = [...new Set(manifest.icons.map((i) => new URL(i.src, links.manifest).href)), links.touchIcon];
  for (const address of icons) {
    const declared = manifest.icons.find((i) => new URL(i.src, links.manifest).href === address)?.sizes ?? "180x180";
    const icon = await LookAt(page, address);
    assert.equal(`${icon.width}x${icon.height}`, declared, address);
    assert.ok(icon.pixels.every((p) => p.rgba[3] === 1), `${address} is opaque to its edges`);
    const inside = icon.pixels.filter((p) => Math.hypot(p.x - 0.5, p.y - 0.5) < 0.4);
    const outside = icon.pixels.filter((p) => Math.hypot(p.x - 0.5, p.y - 0.5) > 0.41);
    assert.ok(inside.filter((p) => banana(p.rgba)).length > inside.length * 0.1, `${address} shows the banana`);
    assert.deepEqual(outside.filter((p) => banana(p.rgba)), [], `${address} keeps the banana inside the safe circle`);
  }

  // The worker takes the page over once it has kept the whole site under the build's name.
  await WaitForWorker(page);
  const version = await BuildOf(site);
  assert.deepEqual(await Caches(page), { [CacheName(version)]: await KeptFiles(site) });
  const kept = await page.evaluate(async (name) => (await (await caches.open(name)).match("index.html")).text(), CacheName(version));
  assert.equal(kept, await fsp.readFile(path.join(site, "index.html"), "utf8"));
  assert.deepEqual(page.errors, []);
  await context.close();
});

Check("offline, the page loads from its worker and plays a move", async ({ browser, site }) => {
  const served = await serveFolder(site);  // a server of its own, to stop
  const context = await browser.newContext(phone);
  try {
    const page = await OpenGame(context, served.url);
    await WaitForWorker(page);
    await context.setOffline(true);
    served.server.closeAllConnections();
    await new Promise((resolve) => served.server.close(resolve));
    const fromWorker = [];
    page.on("response", (response) => {
      if (response.fromServiceWorker()) fromWorker.push(new URL(response.url()).pathname.slice(1) || "index.html");
    });
    await page.reload();
    await WaitForFirstFrame(page);
    for (const file of ["index.html", "greengrocer.js", "greengrocer.wasm"])
      assert.ok(fromWorker.includes(file), `${file} came from the worker: ${fromWorker}`);

    await WaitForState(page, "the deal to fill the open shelves", BoardFilled);
    for (const id of [1, 2]) {
      const point = await TargetPoint(page, `platform:${id}`);
      await page.touchscreen.tap(point.x, point.y);
      if (id === 1) await WaitForState(page, "platform 1 selected", (s) => s.selected?.platform === 1);
    }
    const state = await WaitForState(page, "the run on platform 2", (s) => s.selected === null && Foods(Platform(s, 2)).length === 9);
    assert.deepEqual(Foods(Platform(state, 2)), Array(9).fill("Banana"));
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    served.server.close();
  }
});

// Polls `test` (in this process) until it holds; fails with `what` after `timeout` ms.
async function Eventually(what, test, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await test()) return;
    if (Date.now() > end) assert.fail(`waited ${timeout} ms for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The files of a build, with their hashes, as its worker lists them.
async function FilesOf(site) {
  const worker = await fsp.readFile(path.join(site, "sw.js"), "utf8");
  const files = JSON.parse(/const files = (\[.*\]);/.exec(worker)?.[1] ?? "null");
  assert.ok(Array.isArray(files), "the site's worker lists its build's files");
  return Object.fromEntries(files.map((f) => [f.name, f.sha256]));
}
// The page's own files as it gets them now (through its worker), by their hashes.
const FilesAsServed = (page, names) =>
  page.evaluate(async (list) => {
    const hashes = {};
    for (const name of list) {
      const bytes = await (await fetch(name)).arrayBuffer();
      hashes[name] = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)), (b) => b.toString(16).padStart(2, "0")).join("");
    }
    return hashes;
  }, names);
const Pick = (hashes, names) => Object.fromEntries(names.map((name) => [name, hashes[name]]));

Check("a new build plays from the second load on, and a page of the old build still open keeps its files", async ({ browser, site }) => {
  const copy = await fsp.mkdtemp(path.join(os.tmpdir(), "greengrocer-site-"));
  await fsp.cp(site, copy, { recursive: true });
  const served = await serveFolder(copy);
  let workerFetches = 0;
  const requests = [];  // every address asked of the server, in order
  served.server.on("request", (request) => {
    workerFetches += request.url === "/sw.js";
    requests.push(request.url);
  });
  const context = await browser.newContext(phone);
  const own = ["index.html", "greengrocer.js", "greengrocer.wasm"];
  try {
    // Nowhere below does the test ask the browser to look for a new worker: the page does it.
    const a = await OpenGame(context, served.url);
    await WaitForWorker(a);
    const first = await BuildOf(copy);
    const firstFiles = await FilesOf(copy);
    assert.deepEqual(Object.keys(await Caches(a)), [CacheName(first)]);
    const html = await fsp.readFile(path.join(copy, "index.html"), "utf8");
    const script = await fsp.readFile(path.join(copy, "greengrocer.js"), "utf8");
    // Asked after the new build's cache is seen (its install has begun by then): asked before, it
    // may find nothing installing yet because the install has not begun.
    const Settled = (page) =>
      page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return !registration.installing && !registration.waiting;
      });

    // A build whose page changed again after it was packed, as a site half copied to the server:
    // its worker finds a file that is not of its build and keeps none of it; the old build stays.
    await fsp.writeFile(path.join(copy, "index.html"), html.replace("<title>", "<!-- a build half copied -->\n<title>"));
    const torn = (await PackSite(copy, workerTemplate)).version;
    await fsp.writeFile(path.join(copy, "index.html"), html.replace("<title>", "<!-- another build -->\n<title>"));
    for (const ending of [".gz", ".br"]) await fsp.rm(path.join(copy, "index.html" + ending));
    let asked = workerFetches;
    const askedBefore = requests.length;
    await a.reload();
    await WaitForFirstFrame(a);
    // Its worker fetched, then the files it fetches to keep (its install has begun, so the browser
    // counts it as installing until it has given up), and nothing installing or waiting any more.
    const Tried = () => {
      const since = requests.slice(askedBefore);
      const worker = since.indexOf("/sw.js");
      return worker >= 0 && since.slice(worker).includes("/greengrocer.wasm");
    };
    await Eventually("the page to try the torn build's worker", async () => Tried() && (await Settled(a)));
    assert.deepEqual(Object.keys(await Caches(a)), [CacheName(first)], `no cache of the torn build ${torn}`);
    const tornErrors = a.errors.splice(0);
    assert.ok(tornErrors.every((e) => /index\.html is not of build/.test(e)), `errors: ${tornErrors}`);

    // The next build, whole: its page and its script change, and the build packs the site again.
    await fsp.writeFile(path.join(copy, "index.html"), html.replace("<title>", "<!-- the next build -->\n<title>"));
    await fsp.writeFile(path.join(copy, "greengrocer.js"), script + "\n// the next build\n");
    const { version } = await PackSite(copy, workerTemplate);
    const nextFiles = await FilesOf(copy);
    assert.notEqual(version, first, "a changed file makes another version");
    assert.notEqual(nextFiles["greengrocer.js"], firstFiles["greengrocer.js"]);

    // The first load after it is still the old build, whose page finds the new worker: that keeps
    // the new build and takes over, and the old build's cache stays while this page plays it.
    asked = workerFetches;
    await a.reload();
    await WaitForFirstFrame(a);
    assert.doesNotMatch(await a.content(), /the next build/, "the first load after a new build is the old one");
    await Eventually(`the new build ${version} kept beside the old`, async () =>
      workerFetches > asked &&
      JSON.stringify(Object.keys(await Caches(a)).sort()) === JSON.stringify([CacheName(first), CacheName(version)].sort()) &&
      (await Settled(a)));
    assert.deepEqual(await FilesAsServed(a, own), Pick(firstFiles, own), "the old page's files are still its own build's");

    // A second tab, opened now, is the new build (the game plays in the first tab meanwhile).
    const b = await context.newPage();
    b.errors = [];
    b.on("pageerror", (error) => b.errors.push(error.message));
    await b.goto(served.url);
    await WaitForTabsCover(b, /open in another tab/, "the second tab waits for the first");
    assert.match(await b.content(), /the next build/, "the second load after a new build is the new one");
    assert.deepEqual(await FilesAsServed(b, own), Pick(nextFiles, own), "the new tab gets the new build's files");
    assert.deepEqual(await FilesAsServed(a, own), Pick(firstFiles, own), "and the old tab its own build's, beside it");
    assert.ok(BoardFilled(await State(a)), "the old tab plays on");

    // The old tab closes, and the new one plays: once no page of the old build is left, its cache
    // goes (here when the new tab comes back to the foreground).
    await a.close();
    await WaitForFirstFrame(b);
    await Eventually(`only the cache ${CacheName(version)}`, async () => {
      await SetHidden(b, true);
      await SetHidden(b, false);
      return JSON.stringify(Object.keys(await Caches(b))) === JSON.stringify([CacheName(version)]);
    });
    assert.ok(BoardFilled(await WaitForState(b, "the new build deals", BoardFilled)), "the new build deals");

    // A build that comes while a page is open is found when the page comes back to the foreground;
    // the next load plays it.
    await fsp.writeFile(path.join(copy, "index.html"), html.replace("<title>", "<!-- a third build -->\n<title>"));
    const third = (await PackSite(copy, workerTemplate)).version;
    await SetHidden(b, true);
    await SetHidden(b, false);
    await Eventually(`the third build ${third} kept`, async () =>
      Object.keys(await Caches(b)).includes(CacheName(third)) && (await Settled(b)));
    await b.reload();
    await WaitForFirstFrame(b);
    assert.match(await b.content(), /a third build/, "the load after the page came back is the third build");
    await Eventually(`only the cache ${CacheName(third)}`, async () => {
      await SetHidden(b, true);
      await SetHidden(b, false);
      return JSON.stringify(Object.keys(await Caches(b))) === JSON.stringify([CacheName(third)]);
    });
    assert.deepEqual(b.errors, []);
  } finally {
    await context.close();
    served.server.close();
    await fsp.rm(copy, { recursive: true, force: true });
  }
});

Check("without a worker (a browser with none, or one that refuses it) the page plays as before", async ({ browser, url }) => {
  const ways = [
    ["no service workers", () => delete Navigator.prototype.serviceWorker],
    ["a refused worker", () => {
      ServiceWorkerContainer.prototype.register = () => Promise.reject(new Error("not here"));
    }],
  ];
  for (const [how, withholdWorker] of ways) {
    const context = await browser.newContext(phone);
    await context.addInitScript(withholdWorker);
    const page = await context.newPage();
    page.errors = [];
    page.notes = [];
    page.on("console", (message) => (message.type() === "error" ? page.errors : page.notes).push(message.text()));
    page.on("pageerror", (error) => page.errors.push(error.message));
    await page.goto(url);
    await WaitForFirstFrame(page);
    await WaitForState(page, `the deal, with ${how}`, BoardFilled);
    const one = await TargetPoint(page, "platform:1");
    await page.touchscreen.tap(one.x, one.y);
    await WaitForState(page, `platform 1 selected, with ${how}`, (s) => s.selected?.platform === 1);
    if (how === "a refused worker") {
      const end = Date.now() + 10000;
      while (!page.notes.some((n) => /not kept for playing offline: not here/.test(n))) {
        if (Date.now() > end) assert.fail(`no note of the refused worker among ${JSON.stringify(page.notes)}`);
        await page.waitForTimeout(50);
      }
    }
    assert.deepEqual(page.errors, [], how);
    await context.close();
  }
});

// ---- What the site weighs, and how soon it draws ----------------------------------------------

const kPageFiles = ["index.html", "greengrocer.js", "greengrocer.wasm"];  // what a load fetches to play
const Kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// What a browser that takes brotli receives of every file the offline worker keeps, and of the
// worker itself, asked of the server as such a browser asks.
async function AsBrotliTakerGets(url, site) {
  const kept = await KeptFiles(site);
  const bytes = {};
  for (const name of [...kept, "sw.js"]) {
    const got = await Ask(url + name, { headers: { "Accept-Encoding": "gzip, deflate, br" } });
    assert.equal(got.status, 200, name);
    bytes[name] = got.body.length;
  }
  return bytes;
}

// The site's files as they are and as their gzip and brotli copies, what a brotli-taking browser
// receives of all the worker keeps, and what a fresh load in this browser took over the wire.
async function ReportWire(browser, url, site, others) {
  const sizes = await WireSizes(site);
  const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
  console.log("on the wire (bytes)        as is      gzip    brotli");
  for (const s of sizes)
    console.log(`  ${s.name.padEnd(22)} ${String(s.bytes).padStart(9)} ${String(s.gzip).padStart(9)} ${String(s.brotli).padStart(9)}`);
  const page = sizes.filter((s) => kPageFiles.includes(s.name));
  console.log(`  the page (${kPageFiles.join(", ")}): ${Kb(sum(page, "gzip"))} with gzip, ` +
              `${Kb(sum(page, "brotli"))} with brotli (goal: at most 350 KB)`);
  const Received = async (address, folder) => {
    const bytes = await AsBrotliTakerGets(address, folder);
    const kept = Object.entries(bytes).filter(([name]) => name !== "sw.js").reduce((t, [, n]) => t + n, 0);
    const icons = Object.entries(bytes).filter(([name]) => name.endsWith(".png")).reduce((t, [, n]) => t + n, 0);
    return { kept, icons, worker: bytes["sw.js"] };
  };
  const ours = await Received(url, site);
  let line = `  as a browser that takes brotli receives it: all the offline worker keeps ${Kb(ours.kept)} ` +
             `(the icons ${Kb(ours.icons)}), the worker ${Kb(ours.worker)} besides ` +
             `(goal: at most 320 KB kept, every language's texts and letters included)${ours.kept <= 320000 ? "" : " (not met)"}`;
  for (const other of others) {
    const theirs = await Received(other.url, other.site);
    line += `; ${other.name}: ${Kb(theirs.kept)} (the icons ${Kb(theirs.icons)}), the worker ${Kb(theirs.worker)}`;
  }
  console.log(line);

  const context = await browser.newContext(phone);
  const tab = await context.newPage();
  const fetched = [];
  tab.on("requestfinished", async (request) => {
    const response = await request.response();
    const sizes = await request.sizes();
    fetched.push({ name: new URL(request.url()).pathname.slice(1) || "index.html", body: sizes.responseBodySize,
                   coding: response?.headers()["content-encoding"] ?? "none" });
  });
  await tab.goto(url);
  await WaitForFirstFrame(tab);
  await tab.waitForTimeout(200);
  await context.close();
  const played = fetched.filter((f) => kPageFiles.includes(f.name));
  console.log(`  a fresh load in this browser fetched ${played.map((f) => `${f.name} ${f.body} (${f.coding})`).join(", ")}: ` +
              `${Kb(played.reduce((t, f) => t + f.body, 0))} to its first frame`);
}

// Before the page's scripts: the first frame the game issues counts as on screen at the start of
// the second animation frame after it (the one it was drawn in is done, the next has shown it).
function StampFirstFramePresented() {
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set(value) {
      module = value;
      if (!value || value.stampsPresented) return;
      value.stampsPresented = true;
      const first = value.onFirstFrame;
      value.onFirstFrame = function (...args) {
        if (!window.presentedStamping) {
          window.presentedStamping = true;
          requestAnimationFrame(() => requestAnimationFrame(() => (window.presentedMs = performance.now())));
        }
        return first?.apply(this, args);
      };
    },
  });
}

// The time from navigating to the first frame on screen: the game's page against a page that only
// makes a WebGL 2 context and clears it in its first animation frame, stamped the same way, both
// from a server of their own in fresh contexts, taken in turns (the order turns each round) over
// several rounds; the median of the rounds' ratios. The game's own marks of its start (when each
// part of it was done) are given as medians too.
async function ReportFirstFrame(browser, url, others) {
  const blank = await fsp.mkdtemp(path.join(os.tmpdir(), "greengrocer-blank-"));
  await fsp.writeFile(path.join(blank, "index.html"), `<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"></head>
<body style="margin:0"><canvas id="canvas" style="display:block;width:100vw;height:100vh"></canvas><script>
var canvas = document.getElementById("canvas");
canvas.width = Math.min(devicePixelRatio, 2) * innerWidth;
canvas.height = Math.min(devicePixelRatio, 2) * innerHeight;
var gl = canvas.getContext("webgl2");
requestAnimationFrame(function () {
  gl.clearColor(0.18, 0.36, 0.23, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  requestAnimationFrame(function () {
    requestAnimationFrame(function () { window.presentedMs = performance.now(); });
  });
});
</script></body></html>`);
  const served = await serveFolder(blank);
  const FirstFrame = async (address, game) => {
    const context = await browser.newContext(phone);
    if (game) await context.addInitScript(StampFirstFramePresented);
    const tab = await context.newPage();
    await tab.goto(address);
    await tab.waitForFunction(() => window.presentedMs > 0, null, { timeout: 60000 });
    const ms = await tab.evaluate(() => window.presentedMs);
    const marks = game ? await tab.evaluate(() =>
      performance.getEntriesByType("mark").filter((m) => m.name.startsWith("greengrocer ")).map((m) => [m.name.slice(12), m.startTime])) : [];
    // The page's first contentful and largest contentful paint, as the browser reports them.
    await tab.waitForTimeout(300);
    const paints = game ? await tab.evaluate(() => new Promise((resolve) => {
      const fcp = performance.getEntriesByName("first-contentful-paint")[0]?.startTime;
      let lcp;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) lcp = entry.startTime;
      }).observe({ type: "largest-contentful-paint", buffered: true });
      setTimeout(() => resolve({ fcp, lcp }), 50);
    })) : {};
    await context.close();
    return { ms, marks, paints };
  };
  const sides = [
    { name: "the game", url, game: true },
    { name: "a blank WebGL 2 page", url: served.url, game: false },
  ];
  for (const other of others) sides.push({ name: other.name, url: other.url, game: true });
  const rounds = [];
  const marks = {};
  try {
    for (let i = 0; i < 9; ++i) {
      const round = {};
      for (let k = 0; k < sides.length; ++k) {
        const side = sides[(i + k) % sides.length];
        const got = await FirstFrame(side.url, side.game);
        round[side.name] = got.ms;
        if (side.name === "the game") {
          for (const [name, at] of got.marks) (marks[name] ??= []).push(at);
          round.fcp = got.paints.fcp === undefined ? Infinity : got.paints.fcp - got.ms;
          round.lcp = got.paints.lcp === undefined ? Infinity : got.paints.lcp - got.ms;
        }
      }
      rounds.push(round);
    }
  } finally {
    served.server.close();
    await fsp.rm(blank, { recursive: true, force: true });
  }
  const blankName = sides[1].name;
  const ms = (name) => `${Median(rounds.map((r) => r[name])).toFixed(0)} ms`;
  const ratio = (name) => Median(rounds.map((r) => r[name] / r[blankName]));
  console.log(`first frame on screen after navigation, ${rounds.length} rounds (medians): the game ${ms("the game")}, ` +
              `${blankName} ${ms(blankName)}${others.map((o) => `, ${o.name} ${ms(o.name)}`).join("")}; ` +
              `the median ratio to the blank page ${ratio("the game").toFixed(2)} (goal: at most 4)` +
              (ratio("the game") <= 4 ? "" : " (not met)") + others.map((o) => `, ${o.name} ${ratio(o.name).toFixed(2)}`).join(""));
  const after = (key) => {
    const value = Median(rounds.map((r) => r[key]));
    const shown = Number.isFinite(value) ? `${value >= 0 ? "+" : ""}${value.toFixed(0)} ms` : "none reported";
    return `${shown} (goal: within 100 ms)${Number.isFinite(value) && Math.abs(value) <= 100 ? "" : " (not met)"}`;
  };
  console.log(`  the page's paints as the browser reports them, from the first frame on screen (medians): ` +
              `first contentful ${after("fcp")}, largest contentful ${after("lcp")}`);
  const parts = Object.entries(marks).map(([name, at]) => `${name} ${Median(at).toFixed(0)}`);
  if (parts.length) console.log(`  the game's start, ms after navigation (medians): ${parts.join(", ")}`);
}

// ---- A minute of play on a slowed processor ----------------------------------------------------

// Before the page's scripts: every animation-frame callback is timed (its start and how long it
// ran), and the page's long tasks are written down.
function ProbeFrames() {
  const real = window.requestAnimationFrame.bind(window);
  window.ggFrames = [];
  window.requestAnimationFrame = function (callback) {
    return real(function ggFrameProbe(stamp) {
      const start = performance.now();
      try {
        return callback(stamp);
      } finally {
        window.ggFrames.push([start, performance.now() - start]);
      }
    });
  };
  window.ggLongTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.ggLongTasks.push([entry.startTime, entry.duration]);
    }).observe({ type: "longtask", buffered: true });
  } catch {}
}

// A page that makes a WebGL 2 context as the game's page does and clears it in every animation
// frame; `firstMs` is the time of its first frame.
const kClearingPage = `<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"></head>
<body style="margin:0"><canvas id="canvas" style="display:block;width:100vw;height:100vh"></canvas><script>
var canvas = document.getElementById("canvas");
canvas.width = Math.min(devicePixelRatio, 2) * innerWidth;
canvas.height = Math.min(devicePixelRatio, 2) * innerHeight;
var gl = canvas.getContext("webgl2", {alpha: false, antialias: true, depth: true, stencil: true});
requestAnimationFrame(function clear() {
  if (!window.firstMs) window.firstMs = performance.now();
  gl.clearColor(0.18, 0.36, 0.23, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
  requestAnimationFrame(clear);
});
</script></body></html>`;

// A target's point, or null where it is not on screen.
const PointOf = (page, target) =>
  page.evaluate((t) => Module.greengrocerTargetPoint(t), target).then((p) => (p && p.error === undefined ? p : null));

// Polls the state until `test` holds or `ms` pass; the last state either way.
async function Await(page, test, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const state = await State(page);
    if (test(state) || Date.now() > end) return state;
    await page.waitForTimeout(120);
  }
}

// The run of one kind on top of a shelf, and the room above it.
function TopRun(platform) {
  const foods = Foods(platform);
  if (!foods.length) return { kind: null, count: 0, room: platform.slots.length };
  const kind = foods[foods.length - 1];
  let count = 0;
  for (let i = foods.length - 1; i >= 0 && foods[i] === kind; --i) ++count;
  return { kind, count, room: platform.slots.length - foods.length };
}

// One move of a busy player, by real taps: closes the new food's pop-up or the end panel, buys the
// cheapest lock the money covers, hands a waiting customer the biggest run its basket takes,
// gathers runs of a kind, or deals. What it did, for the tally; null when it found nothing.
async function PlayAMove(page, state) {
  const tap = async (target) => {
    const point = await PointOf(page, target);
    if (point) await page.touchscreen.tap(point.x, point.y);
    return point !== null;
  };
  if (state.ui?.reveal) return (await tap("button:continue")) ? "reveal" : null;
  if (state.ui?.panels?.end) return (await tap("button:end-restart")) ? "end" : null;
  if (state.selected) return (await tap(`platform:${state.selected.platform}`)) ? "let go" : null;
  const affordable = state.locks.filter((l) => l.active && l.cost <= state.money).sort((a, b) => a.cost - b.cost);
  for (const lock of affordable) {
    if (!(await tap(`lock:${lock.id}`))) continue;
    await Await(page, (s) => s.money < state.money, 1500);
    return "bought";
  }
  const open = state.platforms.filter((p) => !p.locked).map((p) => ({ id: p.id, ...TopRun(p) }));
  const Select = async (id) => (await tap(`platform:${id}`)) && (await Await(page, (s) => s.selected?.platform === id, 1500)).selected;
  for (const customer of state.customers.filter((c) => c.phase === "waiting" && c.tappable)) {
    const inBasket = customer.basket.filter(Boolean);
    const wants = inBasket.length ? inBasket[inBasket.length - 1] : null;
    const runs = open.filter((p) => p.count > 0 && (wants === null || p.kind === wants)).sort((a, b) => b.count - a.count);
    if (!runs.length) continue;
    if (!(await Select(runs[0].id))) return null;
    await tap(`customer:${customer.id}`);
    await Await(page, (s) => s.selected === null, 1500);
    return "served";
  }
  let best = null;
  for (const from of open)
    for (const to of open)
      if (from !== to && from.count > 0 && (to.kind === from.kind || to.kind === null) && to.room >= from.count &&
          (!best || from.count > best.from.count))
        best = { from, to };
  if (best) {
    if (!(await Select(best.from.id))) return null;
    await tap(`platform:${best.to.id}`);
    await Await(page, (s) => s.selected === null, 1500);
    return "gathered";
  }
  if (state.ui?.dealButton && (await tap("button:deal"))) {
    await page.waitForTimeout(500);
    return "dealt";
  }
  return null;
}

// Nearest-rank percentile of `values`.
const Percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))] : NaN;
};

// One side's minute: a fresh context with the processor slowed `rate` times from the navigation
// on; the game is played by taps, a blank page only runs. Its frames after the first, its long
// tasks before and after its first frame, and what the play did.
async function PlayAMinute(browser, side, rate, seconds, profile) {
  const context = await browser.newContext(phone);
  await context.addInitScript(ProbeFrames);
  const page = await context.newPage();
  if (side.game) {
    // A save with money to spend from the first tap, so that the minute buys shelves and places
    // and the market grows through its tiers.
    await page.goto(side.url + "no-game-here");
    await page.evaluate(() => localStorage.setItem("greengrocer.store", '{"version":1,"ints":{"money":2000}}'));
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  if (profile) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 250 });
    await cdp.send("Profiler.start");
  }
  await page.goto(side.url);
  const firstMs = side.game
    ? (await WaitForFirstFrame(page), await page.evaluate(() => Module.firstFrameMs))
    : (await page.waitForFunction(() => window.firstMs > 0, null, { timeout: 60000 }), await page.evaluate(() => window.firstMs));
  const tally = {};
  let begin = null;
  const end = Date.now() + seconds * 1000;
  if (side.game) {
    begin = await State(page);
    while (Date.now() < end) {
      const did = await PlayAMove(page, await State(page));
      if (did) tally[did] = (tally[did] ?? 0) + 1;
      else await page.waitForTimeout(200);
    }
  } else {
    await page.waitForTimeout(seconds * 1000);
  }
  const last = side.game ? await State(page) : null;
  const { frames, longTasks } = await page.evaluate(() => ({ frames: window.ggFrames, longTasks: window.ggLongTasks }));
  let saved = null;
  if (profile) saved = (await cdp.send("Profiler.stop")).profile;
  await context.close();
  // The frames from the one that drew the first on; that one itself is dropped.
  const drawn = frames.filter(([start, ms]) => start + ms >= firstMs - 0.5);
  const played = drawn.slice(1).map(([, ms]) => ms);
  return {
    frames: played,
    startTasks: longTasks.filter(([start]) => start < firstMs),
    playTasks: longTasks.filter(([start]) => start >= firstMs),
    firstMs,
    play: side.game ? { tally, tiers: [begin.cameraTier, last.cameraTier], money: last.money } : null,
    profile: saved,
  };
}

// What held the frames, from a CPU profile: the samples inside the animation-frame callbacks are
// grouped into frames; over the frames longer than `slow` ms, the time under each function (all
// of the callbacks below it), and the same for the tasks outside frames longer than 50 ms.
function ProfileSummary(profile, slow) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const Name = (node) => {
    const { functionName, url, lineNumber } = node.callFrame;
    const where = url ? url.slice(url.lastIndexOf("/") + 1) : "";
    return `${functionName || "(anonymous)"}${where ? ` ${where}${lineNumber >= 0 ? ":" + (lineNumber + 1) : ""}` : ""}`;
  };
  // Each sample's stack, from the leaf up, and how long it lasted (until the next sample).
  const samples = profile.samples.map((id, i) => {
    const names = [];
    for (let n = id; n !== undefined; n = parent.get(n)) names.push(Name(byId.get(n)));
    return { names, ms: (profile.timeDeltas[i + 1] ?? 0) / 1000 };
  });
  const idle = (s) => /^\((idle|program|garbage collector|root)\)/.test(s.names[0]);
  const groups = { frames: [], tasks: [] };
  let run = null;
  for (const sample of samples) {
    const inFrame = sample.names.some((n) => n.startsWith("ggFrameProbe"));
    const kind = inFrame ? "frames" : idle(sample) ? null : "tasks";
    if (!run || run.kind !== kind) {
      if (run?.kind) groups[run.kind].push(run);
      run = { kind, ms: 0, samples: [] };
    }
    run.ms += sample.ms;
    run.samples.push(sample);
  }
  if (run?.kind) groups[run.kind].push(run);
  const Heavy = (runs, label) => {
    const total = runs.reduce((t, r) => t + r.ms, 0);
    const under = new Map();
    for (const r of runs)
      for (const s of r.samples) for (const name of new Set(s.names)) under.set(name, (under.get(name) ?? 0) + s.ms);
    const lines = [...under.entries()]
      .filter(([name]) => !/^(\(root\)|ggFrameProbe|\(program\))/.test(name))
      .sort((a, b) => b[1] - a[1])
      .slice(0, 18)
      .map(([name, ms]) => `      ${((100 * ms) / total).toFixed(0).padStart(3)} %  ${ms.toFixed(0).padStart(6)} ms  ${name}`);
    console.log(`    ${label}: ${runs.length}, ${total.toFixed(0)} ms in all; the time under each function:`);
    for (const line of lines) console.log(line);
  };
  Heavy(groups.frames.filter((r) => r.ms > slow), `frames over ${slow} ms`);
  Heavy(groups.tasks.filter((r) => r.ms > 50), "tasks outside frames over 50 ms");
}

// The game's frame at a slowed processor: for each side (this build, the other build with
// --against, and the blank page), a minute of busy play by real taps from a fresh start, in turns
// over three rounds; the medians of the rounds' figures. "Worst" leaves out the first frame and as
// many of the longest frames as the blank page's minute in that round had stalls (frames over
// 16.7 ms): a stall the browser makes on a page that does nothing is not the game's.
async function ReportFrames(browser, url, others, rate, seconds, profileFile, roundCount = 3) {
  const blank = await fsp.mkdtemp(path.join(os.tmpdir(), "greengrocer-clearing-"));
  await fsp.writeFile(path.join(blank, "index.html"), kClearingPage);
  const served = await serveFolder(blank);
  const sides = [{ name: "the game", url, game: true }];
  for (const other of others) sides.push({ name: other.name, url: other.url, game: true });
  sides.push({ name: "a blank page clearing a canvas", url: served.url, game: false });
  const rounds = [];
  try {
    for (let i = 0; i < roundCount; ++i) {
      const round = {};
      for (let k = 0; k < sides.length; ++k) {
        const side = sides[(i + k) % sides.length];
        const profile = profileFile && i === 0 && side.name === "the game";
        round[side.name] = await PlayAMinute(browser, side, rate, seconds, profile);
        const got = round[side.name];
        const play = got.play ? `, tier ${got.play.tiers.join(" → ")}, ` +
                                Object.entries(got.play.tally).map(([k, n]) => `${n} ${k}`).join(", ") : "";
        console.log(`  round ${i + 1}, ${side.name}: ${got.frames.length} frames${play}`);
      }
      rounds.push(round);
    }
  } finally {
    served.server.close();
    await fsp.rm(blank, { recursive: true, force: true });
  }
  const blankName = sides[sides.length - 1].name;
  const Figures = (got, stalls) => {
    const sorted = [...got.frames].sort((a, b) => b - a);
    const max = (tasks) => tasks.reduce((m, [, d]) => Math.max(m, d), 0);
    return {
      p50: Percentile(got.frames, 50),
      p95: Percentile(got.frames, 95),
      p99: Percentile(got.frames, 99),
      worst: sorted[Math.min(stalls, sorted.length - 1)] ?? NaN,
      raw: sorted[0] ?? NaN,
      playTasks: got.playTasks.length,
      playLongest: max(got.playTasks),
      startTasks: got.startTasks.length,
      startLongest: max(got.startTasks),
      startBlocking: got.startTasks.reduce((t, [, d]) => t + Math.max(0, d - 50), 0),
    };
  };
  console.log(`the game's frame with the processor slowed ${rate}x, ${seconds} s of play by taps from a fresh start, ` +
              `${rounds.length} rounds in turns (medians; ms inside the animation-frame callback):`);
  for (const side of sides) {
    const figures = rounds.map((round) => Figures(round[side.name],
      side.game ? round[blankName].frames.filter((ms) => ms > 16.7).length : 0));
    const m = (key) => Median(figures.map((f) => f[key]));
    const goals = side.game;
    const Goal = (value, limit, strict) => (!goals ? "" : (strict ? value < limit : value <= limit) ? "" : " (not met)");
    const p95Goal = rate <= 4 ? 8 : 16.7;
    console.log(`  ${side.name}: p50 ${m("p50").toFixed(1)}, p95 ${m("p95").toFixed(1)}` +
                (goals ? ` (goal: ${rate <= 4 ? "at most" : "under"} ${p95Goal})${Goal(m("p95"), p95Goal, rate > 4)}` : "") +
                `, p99 ${m("p99").toFixed(1)}, worst ${m("worst").toFixed(1)}` +
                (goals && rate <= 4 ? ` (goal: under 16.7)${Goal(m("worst"), 16.7, true)}` : "") +
                ` (the longest of all ${m("raw").toFixed(1)}); ` +
                `after the first frame ${m("playTasks")} tasks over 50 ms, the longest ${m("playLongest").toFixed(0)} ms` +
                (goals ? ` (goal: none)${m("playTasks") > 0 ? " (not met)" : ""}` : "") +
                (side.game ? `; before it ${m("startTasks")}, the longest ${m("startLongest").toFixed(0)} ms, blocking ` +
                             `${m("startBlocking").toFixed(0)} ms (goal: none over 50 ms)${m("startTasks") > 0 ? " (not met)" : ""}` : ""));
  }
  if (profileFile) {
    const profile = rounds[0]["the game"].profile;
    await fsp.writeFile(profileFile, JSON.stringify(profile));
    console.log(`  the CPU profile of the game's first round is in ${profileFile}`);
    ProfileSummary(profile, 16.7);
  }
}

// ---- The web audit -------------------------------------------------------------------------

// Lighthouse (pinned with the other tools of this test) on the built site with its mobile defaults
// (a mid-range phone: the processor slowed 4 times, a slow 4G network, both simulated), in Debian's
// chromium started for it: the four scores, the page's timings and every audit that fails, the
// medians of `rounds` runs.
async function ReportAudit(url, chromePath, rounds) {
  const { default: lighthouse } = await import("lighthouse");
  const { launch } = await import("chrome-launcher");
  const runs = [];
  for (let i = 0; i < rounds; ++i) {
    const profile = await fsp.mkdtemp(path.join(os.tmpdir(), "greengrocer-audit-"));
    const chrome = await launch({
      chromePath,
      userDataDir: profile,
      chromeFlags: [...(process.getuid?.() === 0 ? ["--no-sandbox"] : []), "--headless=new", "--use-angle=swiftshader",
                    "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync"],
    });
    try {
      const result = await lighthouse(url, { port: chrome.port, output: "json", logLevel: "error" });
      runs.push(result.lhr);
    } finally {
      await chrome.kill();
      await fsp.rm(profile, { recursive: true, force: true });
    }
  }
  const median = (values) => Median(values.filter((v) => typeof v === "number"));
  const first = runs[0];
  if (first.runtimeError) console.log(`  the audit could not measure the page: ${first.runtimeError.code}: ${first.runtimeError.message}`);
  const goals = { performance: 90, accessibility: 100, "best-practices": 100, seo: 100 };
  console.log(`the web audit (Lighthouse ${first.lighthouseVersion}, mobile defaults, ${runs.length} run${runs.length > 1 ? "s, medians" : ""}):`);
  const scores = Object.entries(goals).map(([id, goal]) => {
    const score = median(runs.map((r) => r.categories[id]?.score)) * 100;
    return `${first.categories[id]?.title ?? id} ${Number.isFinite(score) ? score.toFixed(0) : "none"} (goal: at least ${goal})` +
           (score >= goal ? "" : " (not met)");
  });
  console.log(`  ${scores.join(", ")}`);
  const timing = (id, unit) => {
    const value = median(runs.map((r) => r.audits[id]?.numericValue));
    return Number.isFinite(value) ? (unit === "ms" ? `${value.toFixed(0)} ms` : value.toFixed(3)) : "none";
  };
  console.log(`  first contentful paint ${timing("first-contentful-paint", "ms")}, largest contentful paint ` +
              `${timing("largest-contentful-paint", "ms")}, total blocking time ${timing("total-blocking-time", "ms")} ` +
              `(goal: at most 200 ms), speed index ${timing("speed-index", "ms")}, cumulative layout shift ` +
              `${timing("cumulative-layout-shift")}`);
  const failing = new Map();
  for (const run of runs)
    for (const category of Object.values(run.categories))
      for (const ref of category.auditRefs) {
        const audit = run.audits[ref.id];
        if (!audit || audit.score === null || audit.score >= 1 || ["informative", "manual", "notApplicable"].includes(audit.scoreDisplayMode))
          continue;
        if (audit.score >= 0.9 || (ref.weight === 0 && category.id !== "performance")) continue;
        const shown = failing.get(audit.id) ?? { audit, category: category.title, runs: 0 };
        ++shown.runs;
        failing.set(audit.id, shown);
      }
  const tasks = first.audits["long-tasks"]?.details?.items ?? [];
  if (tasks.length)
    console.log(`  the long tasks of the first run (ms after navigation, as simulated): ` +
                tasks.map((t) => `${(t.startTime ?? 0).toFixed(0)} for ${t.duration.toFixed(0)} (${path.basename(String(t.url))})`).join(", "));
  if (!failing.size) console.log("  no audit fails");
  for (const { audit, category, runs: count } of failing.values())
    console.log(`  fails (${category}${runs.length > 1 ? `, ${count} of ${runs.length} runs` : ""}): ${audit.id}: ${audit.title}` +
                `${audit.displayValue ? ` (${audit.displayValue})` : ""}`);
}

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
    // The picture drawn in software, by the browser's GPU process as on a phone. (With --disable-gpu
    // the browser reads a WebGL page's picture back every frame, and while such a page draws it
    // holds back every check for a new worker for about a minute after each load.)
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});
const { server, url } = await serveFolder(options.site);
const env = { browser, url, site: options.site, screenshot: options.screenshot, firstFrameMs: undefined };
console.log(`browser test: ${executablePath} (${browser.version()}) on ${url}`);
let failed = 0;
const chosen = options.measuresOnly || options.frames || options.lighthouse ? [] : checks.filter(({ name }) => !options.only || options.only.test(name));
for (const { name, body } of chosen) {
  try {
    await body(env);
    console.log(`ok - ${name}`);
  } catch (error) {
    ++failed;
    console.log(`not ok - ${name}\n${String(error.stack ?? error).replace(/^/gm, "    ")}`);
  }
}
if (env.firstFrameMs !== undefined) console.log(`first frame drawn ${env.firstFrameMs.toFixed(0)} ms after navigation`);
try {
  if (!options.only) {
    const others = [];
    for (const [k, folder] of (options.against ?? []).entries())
      others.push({ ...(await serveFolder(folder)), site: folder,
                    name: options.against.length > 1 ? `other build ${k + 1} (${folder})` : "the other build" });
    try {
      if (options.lighthouse) {
        await ReportAudit(url, executablePath, options.rounds ?? 1);
      } else if (options.frames) {
        await ReportFrames(browser, url, others, options.frames, options.seconds ?? 60, options.profile, options.rounds);
      } else {
        await ReportWire(browser, url, options.site, others);
        await ReportFirstFrame(browser, url, others);
      }
    } finally {
      for (const other of others) other.server.close();
    }
  }
} catch (error) {
  ++failed;
  console.log(`not ok - the measures\n${String(error.stack ?? error).replace(/^/gm, "    ")}`);
}
await browser.close();
server.close();
if (failed) {
  console.log(`${failed} of ${chosen.length} browser checks failed`);
  process.exit(1);
}
console.log(`all ${chosen.length} browser checks passed; the first moves are in ${path.relative(process.cwd(), options.screenshot)}`);
