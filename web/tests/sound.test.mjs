// Sound in the browser: no AudioContext before the player's first gesture (the browsers' autoplay
// rule); after one, the page's audio graph starts a sound for a buy and the phone buzzes, on a
// desktop and on a phone (touch only); S mutes, and the page remembers it across a reload; ?mute=1
// starts muted without changing what is kept.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page node --test web/tests/sound.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './chromium.mjs';
import { servePage } from './serve.mjs';

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let server, browser;

before(async () => {
  server = await servePage(process.env.ORBIVANE_PAGE_DIR);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A page that counts the AudioContexts made and the buzzes asked for, before any of its own
// scripts run.
async function newPage(ctx) {
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(() => {
    window.contextsMade = 0;
    window.buzzes = [];
    for (const name of ['AudioContext', 'webkitAudioContext']) {
      const Real = window[name];
      if (!Real) continue;
      window[name] = class extends Real {
        constructor(...args) {
          super(...args);
          window.contextsMade++;
        }
      };
    }
    navigator.vibrate = (pattern) => { window.buzzes.push(pattern); return true; };
  });
  return { page, errors };
}

async function open(page, query) {
  await page.goto(server.url + query);
  await page.waitForFunction(() => {
    try { return Module._orbivane_frames() > 2 && Module.UTF8ToString(Module._orbivane_state_json()) !== ''; }
    catch (e) { return false; }
  }, null, { timeout: 60000 });
}

async function settle(page, n = 4) {
  const start = await page.evaluate(() => Module._orbivane_frames());
  await page.waitForFunction((s) => Module._orbivane_frames() >= s, start + n, { timeout: 20000 });
}

const state = async (page) => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_state_json())));
const audio = (page) => page.evaluate(() => ({
  made: window.contextsMade, started: globalThis.orbivaneAudio ? globalThis.orbivaneAudio.started : -1,
  context: !!(globalThis.orbivaneAudio && globalThis.orbivaneAudio.context),
  running: !!(globalThis.orbivaneAudio && globalThis.orbivaneAudio.context &&
              globalThis.orbivaneAudio.context.state === 'running'),
  buzzes: window.buzzes.length,
}));

// Buys one world next to the territory, with resources given for it. Where the canvas is
// clicked is a world on it: the view zoomed out far enough to show the whole galaxy.
async function buyOne(page) {
  const worlds = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()))).worlds;
  const box = await page.locator('#canvas').boundingBox();
  const [W, H] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await page.evaluate(() => Module._orbivane_test_give(1000));
  const s = await state(page);
  const owned = new Set(s.owned);
  const next = worlds.findIndex((w, i) => !owned.has(i) && w.links.some((l) => owned.has(l)));
  assert.ok(next >= 0, 'a world for sale');
  const w = worlds[next];
  const scale = box.width / W;
  await page.mouse.move(box.x + (w.x * s.zoom + Math.floor(W / 2) - s.x) * scale,
                        box.y + (w.y * s.zoom + Math.floor(H / 2) - s.y) * (box.height / H));
  await page.mouse.down();
  await settle(page, 2);
  await page.mouse.up();
  await settle(page, 3);
  assert.ok((await state(page)).owned.includes(next), 'bought');
}

async function zoomOut(page) {
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + box.width - 5, box.y + 5);
  for (let i = 0; i < 3; i++) {
    await page.mouse.wheel(0, 100);
    await settle(page, 2);
  }
}

// A key held over a few frames: the game polls its keys once a frame.
const press = (page, key) => page.keyboard.press(key, { delay: 120 });

test('no AudioContext before a gesture; after one a buy starts a sound and buzzes', async () => {
  const ctx = await browser.newContext({ viewport: { width: 2400, height: 1600 }, screen: { width: 2400, height: 1600 } });
  const { page, errors } = await newPage(ctx);
  await open(page, '?seed=orbivane');  // straight into a game, without a touch
  await settle(page, 20);
  let a = await audio(page);
  assert.equal(a.made, 0, 'no AudioContext made before the player touched the page');
  assert.equal(a.context, false);
  assert.equal(a.started, 0);

  await zoomOut(page);  // the wheel is no gesture a browser lets sound start on
  assert.equal((await audio(page)).made, 0, 'a wheel turn makes none');
  await buyOne(page);   // the press is the gesture; the release buys
  a = await audio(page);
  assert.equal(a.made, 1);
  assert.ok(a.running, 'the context runs after the gesture');
  assert.ok(a.started >= 1, `sounds started: ${a.started}`);
  assert.ok(a.buzzes >= 1, 'a buy buzzes');
  const started = a.started;
  await buyOne(page);
  a = await audio(page);
  assert.ok(a.started > started, 'each buy starts its sound');
  assert.equal(a.made, 1, 'one context for the page');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('S mutes at once and the page remembers it across a reload; ?mute=1 starts muted', async () => {
  const ctx = await browser.newContext({ viewport: { width: 2400, height: 1600 }, screen: { width: 2400, height: 1600 } });
  let { page, errors } = await newPage(ctx);
  await open(page, '?seed=atlas2');
  assert.equal((await state(page)).muted, false);
  await press(page, 's');
  await settle(page);
  assert.equal((await state(page)).muted, true);
  assert.equal(await page.evaluate(() => localStorage.getItem('orbivane.settings')), 'mute=1\n');
  await zoomOut(page);
  await buyOne(page);
  let a = await audio(page);
  assert.equal(a.started, 0, 'muted: no sound starts');
  assert.equal(a.buzzes, 0, 'muted: no buzz');
  assert.deepEqual(errors, []);
  await page.close();

  ({ page, errors } = await newPage(ctx));
  await open(page, '?seed=atlas2');
  assert.equal((await state(page)).muted, true, 'still muted after a reload');
  await zoomOut(page);
  await buyOne(page);
  assert.equal((await audio(page)).started, 0);
  await press(page, 's');
  await settle(page);
  assert.equal((await state(page)).muted, false);
  assert.equal(await page.evaluate(() => localStorage.getItem('orbivane.settings')), 'mute=0\n');
  await buyOne(page);
  a = await audio(page);
  assert.ok(a.started >= 1, 'unmuted: the buy is heard');
  assert.ok(a.buzzes >= 1);
  assert.deepEqual(errors, []);
  await page.close();

  ({ page, errors } = await newPage(ctx));
  await open(page, '?seed=atlas2&mute=1');
  assert.equal((await state(page)).muted, true, '?mute=1 starts muted');
  assert.equal(await page.evaluate(() => localStorage.getItem('orbivane.settings')), 'mute=0\n', 'and keeps nothing');
  assert.deepEqual(errors, []);
  await ctx.close();
});

// A finger's tap at (x, y) CSS pixels: down, two frames, up.
async function tap(page, cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 0 }] });
  await settle(page, 2);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Taps a world for sale on a phone's screen, with resources given for it, and waits until it is
// bought.
async function tapAWorldForSale(page, cdp) {
  const worlds = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()))).worlds;
  await page.evaluate(() => Module._orbivane_test_give(1000));
  const view = await state(page);
  const g = await page.evaluate(() => {
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, ratio: c.width / r.width };
  });
  const [Wl, Hl, scale] = view.screen;
  const css = (w) => [g.left + ((w.x * view.zoom + Math.floor(Wl / 2) - view.x) * scale) / g.ratio,
                      g.top + ((w.y * view.zoom + Math.floor(Hl / 2) - view.y) * scale) / g.ratio];
  const owned = new Set(view.owned);
  const target = worlds.map((w, i) => ({ ...w, i })).find((w) => {
    const [x, y] = css(w);
    return !owned.has(w.i) && w.links.some((l) => owned.has(l)) && x > 20 && x < 370 && y > 20 && y < 780 &&
           !(x < 200 && y < 110) && !(x > 280 && y > 740);
  });
  assert.ok(target, 'a world for sale on the screen');
  await tap(page, cdp, ...css(target));
  await page.waitForFunction((i) => JSON.parse(Module.UTF8ToString(Module._orbivane_state_json())).owned.includes(i),
                             target.i, { timeout: 10000 });
  await settle(page, 2);
}

test('on a phone the first tap makes the sound: a tapped buy is heard and buzzes', async () => {
  const ctx = await browser.newContext(PHONE);
  const { page, errors } = await newPage(ctx);
  await open(page, '?seed=orbivane');
  await settle(page, 10);
  assert.equal((await audio(page)).made, 0, 'nothing before the first tap');
  await tapAWorldForSale(page, await ctx.newCDPSession(page));
  const a = await audio(page);
  assert.equal(a.made, 1, 'the tap made the context');
  assert.ok(a.running);
  assert.ok(a.started >= 1, `sounds started: ${a.started}`);
  assert.ok(a.buzzes >= 1, 'the buy buzzed');
  assert.deepEqual(errors, []);
  await ctx.close();
});

// A phone has no S key: its Mute button at the bottom right does the same, and is remembered.
test('on a phone the Mute button silences buys and their buzz, and the page remembers it', async () => {
  const ctx = await browser.newContext(PHONE);
  const { page, errors } = await newPage(ctx);
  await open(page, '?seed=orbivane');
  await settle(page, 10);
  const cdp = await ctx.newCDPSession(page);
  const box = await page.evaluate(() => Module.canvas.getBoundingClientRect().toJSON());
  await tap(page, cdp, box.right - 20, box.bottom - 20);
  await settle(page, 3);
  assert.match(await page.evaluate(() => localStorage.getItem('orbivane.settings') || ''), /^mute=1$/m);
  const before = await audio(page);
  await tapAWorldForSale(page, cdp);
  const after = await audio(page);
  assert.equal(after.started, before.started, 'no sound once muted');
  assert.equal(after.buzzes, before.buzzes, 'no buzz once muted');

  await page.reload();
  await open(page, '?seed=orbivane');
  await settle(page, 10);
  const reloaded = await audio(page);
  await tapAWorldForSale(page, await ctx.newCDPSession(page));
  const last = await audio(page);
  assert.equal(last.started, reloaded.started, 'still muted after a reload');
  assert.equal(last.buzzes, reloaded.buzzes, 'no buzz after a reload');
  assert.deepEqual(errors, []);
  await ctx.close();
});
