// The page on a phone, in Chromium's phone emulation (390 x 844 CSS pixels, device pixel ratio 3,
// touch only): the canvas fills the page, a tap opens the phone's keyboard through the page's text
// input and its Go key starts the galaxy the desktop build makes for the seed, fingers buy, drag,
// pinch and reset the view (and nothing else), the page itself never zooms, ?seed= links, and a
// second visit plays with the network cut. Touches go through the DevTools protocol.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page ORBIVANE_WORLDS_JSON=build/web/orbivane-worlds-json \
//     node --test web/tests/phone.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { PNG } from 'pngjs';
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

// ---- helpers -------------------------------------------------------------------------------------

// A phone's tab on the page (query: '?seed=...'); page errors fail the test that opened it. The
// player has won before (the page opens at the prompt), unless firstvisit.
async function openPhone(query = '', context = null, firstvisit = false) {
  const ctx = context || await browser.newContext(PHONE);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (!firstvisit) await page.addInitScript(() => localStorage.setItem('orbivane.settings', 'game.won=1\n'));
  await page.goto(server.url + query);
  await page.waitForFunction(() => {
    try { return Module._orbivane_frames() > 2; } catch (e) { return false; }
  }, null, { timeout: 60000 });
  const cdp = await ctx.newCDPSession(page);
  return { ctx, page, cdp, errors };
}

const worldsText = (page) => page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()));
const state = async (page) => {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._orbivane_state_json()));
  return text ? JSON.parse(text) : null;
};

async function settle(page, n = 4) {
  const start = await page.evaluate(() => Module._orbivane_frames());
  await page.waitForFunction((s) => Module._orbivane_frames() >= s, start + n, { timeout: 20000 });
}

const desktopWorlds = (seed) => execFileSync(process.env.ORBIVANE_WORLDS_JSON, [seed], { encoding: 'utf8' }).trim();

// Fingers through the DevTools protocol: touch(cdp, 'touchStart', [[x, y], ...]) in CSS pixels,
// every finger down after the event (none for the last touchEnd).
const touch = (cdp, type, points) => cdp.send('Input.dispatchTouchEvent', {
  type, touchPoints: points.map(([x, y], id) => ({ x, y, id })),
});

async function tap(page, cdp, x, y) {
  await touch(cdp, 'touchStart', [[x, y]]);
  await settle(page, 2);
  await touch(cdp, 'touchEnd', []);
}

// The page's geometry: canvas pixels per CSS pixel, and where world i is drawn (CSS pixels). The
// game's screen is the canvas divided by its scale (in a game: view.screen, [width, height, scale]).
async function geometry(page) {
  return page.evaluate(() => {
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { W: c.width, H: c.height, left: r.left, top: r.top, ratio: c.width / r.width };
  });
}
function cssOf(g, w, view) {
  const [Wl, Hl, scale] = view.screen;
  const x = w.x * view.zoom + Math.floor(Wl / 2) - view.x;
  const y = w.y * view.zoom + Math.floor(Hl / 2) - view.y;
  return [g.left + (x * scale) / g.ratio, g.top + (y * scale) / g.ratio];
}

// Worlds for sale (linked to an owned world, not owned) well inside the page and clear of the
// display's panels, nearest the galaxy's centre first.
function forSale(g, worlds, view) {
  const owned = new Set(view.owned);
  const inside = ([x, y]) => x > 20 && x < 370 && y > 20 && y < 800 && !(x < 200 && y < 110) && !(x > 170 && y < 70);
  return worlds.map((w, i) => ({ ...w, i }))
    .filter((w) => !owned.has(w.i) && w.links.some((l) => owned.has(l)) && inside(cssOf(g, w, view)))
    .sort((a, b) => Math.hypot(a.x, a.y) - Math.hypot(b.x, b.y));
}

// ---- the tests -----------------------------------------------------------------------------------

test('on a phone the canvas fills the page and the page never scrolls or zooms', async () => {
  const { ctx, page, errors } = await openPhone();
  const g = await geometry(page);
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height, innerWidth, innerHeight];
  });
  assert.deepEqual(box, [0, 0, 390, 844, 390, 844]);
  assert.ok(g.W >= 390 && g.H >= 844, `canvas ${g.W} x ${g.H}`);
  const sizing = await page.evaluate(() => [getComputedStyle(Module.canvas).touchAction,
                                            document.querySelector('meta[name=viewport]').content]);
  assert.equal(sizing[0], 'none');
  assert.match(sizing[1], /user-scalable=no/);
  assert.deepEqual(errors, []);
  await ctx.close();
});

// The canvas as the page shows it, in device pixels: RGB at (x, y).
async function snapshot(page) {
  const png = PNG.sync.read(await page.locator('#canvas').screenshot());
  return { width: png.width, at: (x, y) => { const i = (y * png.width + x) * 4; return [png.data[i], png.data[i + 1], png.data[i + 2]]; } };
}

test('the canvas is drawn in device pixels, the game at a whole-number scale, sharp at ratio 1, 2 and 3', async () => {
  for (const ratio of [1, 2, 3]) {
    const ctx = await browser.newContext({ ...PHONE, deviceScaleFactor: ratio });
    const { page, errors } = await openPhone('', ctx);
    const g = await geometry(page);
    assert.deepEqual([g.W, g.H, g.ratio], [390 * ratio, 844 * ratio, ratio], `ratio ${ratio}`);
    // The caption's row of the prompt (the game's screen is 390 x 844 at every ratio: scale =
    // ratio): each of the game's pixels is a whole ratio x ratio block of one colour.
    const shot = await snapshot(page);
    assert.equal(shot.width, 390 * ratio);
    let white = 0, torn = 0;
    for (let y = 844 / 2 - 10; y < 844 / 2 + 8; y++) {
      for (let x = 0; x < 390; x++) {
        const c = shot.at(x * ratio, y * ratio);
        if (c.every((v) => v > 200)) white++;
        for (let dy = 0; dy < ratio; dy++)
          for (let dx = 0; dx < ratio; dx++)
            if (shot.at(x * ratio + dx, y * ratio + dy).some((v, i) => Math.abs(v - c[i]) > 2)) torn++;
      }
    }
    assert.ok(white > 150, `ratio ${ratio}: caption pixels ${white}`);
    assert.equal(torn, 0, `ratio ${ratio}: device pixels that differ within a game pixel`);
    assert.deepEqual(errors, []);
    await ctx.close();
  }
});

test('turning the phone re-lays the screen: the prompt moves to the new middle', async () => {
  const { ctx, page, errors } = await openPhone();
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => Module.canvas.width === 844 * 3, null, { timeout: 10000 });
  await settle(page);
  const shot = await snapshot(page);
  const strip = shot.at((422 - 60 + 100) * 3, (195 + 10 + 15) * 3);
  assert.ok(strip.every((v, i) => Math.abs(v - [0, 10, 60][i]) <= 2), `strip ${strip}`);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a tap opens the phone keyboard; what it types and its Go key start the desktop\'s galaxy', async () => {
  const { ctx, page, cdp, errors } = await openPhone();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
  await tap(page, cdp, 200, 600);
  await page.waitForFunction(() => document.activeElement.id === 'keys', null, { timeout: 5000 });
  const input = await page.evaluate(() => {
    const k = document.getElementById('keys');
    return [k.getAttribute('autocorrect'), k.getAttribute('autocapitalize'), k.spellcheck, k.autocomplete];
  });
  assert.deepEqual(input, ['off', 'none', false, 'off']);
  // A keyboard with words and corrections: text arrives in pieces, and a correction rewrites the end.
  await page.keyboard.insertText('Zebrx');
  await page.evaluate(() => {
    const k = document.getElementById('keys');
    k.value = 'Zebra 7';
    k.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
  });
  await settle(page, 12);  // the field takes one character a frame
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  assert.equal(await worldsText(page), desktopWorlds('Zebra 7'));
  assert.equal(new URL(page.url()).searchParams.get('seed'), 'zebra 7');
  await settle(page);
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'keys', 'the keyboard closes');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('?seed= opens the desktop\'s galaxy; a seed the prompt cannot take opens the prompt', async () => {
  for (const seed of ['Orbivane', '12345']) {
    const { ctx, page } = await openPhone('?seed=' + encodeURIComponent(seed));
    assert.equal(await worldsText(page), desktopWorlds(seed), `seed ${seed}`);
    await ctx.close();
  }
  const { ctx, page } = await openPhone('?seed=' + encodeURIComponent('snow\u00e9'));
  await settle(page);
  assert.equal(await worldsText(page), '', 'the prompt is up');
  await ctx.close();
});

// The galaxy point under CSS point (px, py) for the view v.
function galaxyAt(g, v, px, py) {
  const [Wl, Hl, scale] = v.screen;
  const lx = ((px - g.left) * g.ratio) / scale, ly = ((py - g.top) * g.ratio) / scale;
  return [(lx - Math.floor(Wl / 2) + v.x) / v.zoom, (ly - Math.floor(Hl / 2) + v.y) / v.zoom];
}

test('pinch about the fingers, tap, drag, quick taps and the panels: only a tap on the galaxy buys', async () => {
  const { ctx, page, cdp, errors } = await openPhone('?seed=orbivane');
  await page.evaluate(() => Module._orbivane_test_give(1000));
  const worlds = JSON.parse(await worldsText(page)).worlds;
  const g = await geometry(page);
  let view = await state(page);
  const home = view;
  const owned = view.owned.length;

  // Two fingers moving apart off the galaxy's centre: the galaxy zooms in a step per 1.25 of
  // spread about the point between them, nothing is bought, and the page itself keeps its zoom.
  const [cx, cy] = [250, 520];
  const under = galaxyAt(g, view, cx, cy);
  await touch(cdp, 'touchStart', [[cx - 60, cy]]);
  await touch(cdp, 'touchStart', [[cx - 60, cy], [cx + 60, cy]]);
  for (let s = 1; s <= 8; s++) {
    await touch(cdp, 'touchMove', [[cx - 60 - 5 * s, cy], [cx + 60 + 5 * s, cy]]);
    await settle(page, 1);
  }
  await touch(cdp, 'touchEnd', [[cx - 100, cy]]);
  await touch(cdp, 'touchEnd', []);
  await settle(page, 16);
  view = await state(page);
  assert.equal(view.zoom, home.zoom * 1.25 * 1.25);
  const kept = galaxyAt(g, view, cx, cy);
  assert.ok(Math.hypot(kept[0] - under[0], kept[1] - under[1]) * view.zoom < 2,
            `the point between the fingers moved from ${under} to ${kept}`);
  assert.equal(view.owned.length, owned);
  assert.equal(view.over, -1, 'nothing lit once the fingers are up');
  assert.equal(await page.evaluate(() => visualViewport.scale), 1);
  const pinched = view;

  // A tap: the world under it is bought at once, and the view stays.
  const target = forSale(g, worlds, view)[0];
  await tap(page, cdp, ...cssOf(g, target, view));
  await settle(page, 3);
  view = await state(page);
  assert.ok(view.owned.includes(target.i), 'bought within three frames of the finger lifting');
  assert.equal(view.owned.length, owned + 1);
  assert.deepEqual([view.zoom, view.x, view.y], [pinched.zoom, pinched.x, pinched.y]);
  assert.equal(view.over, -1);

  // A drag from a world for sale: the galaxy follows the finger, nothing is bought.
  const from = cssOf(g, forSale(g, worlds, view)[0], view);
  await touch(cdp, 'touchStart', [from]);
  for (let s = 1; s <= 6; s++) {
    await touch(cdp, 'touchMove', [[from[0] + 10 * s, from[1] - 5 * s]]);
    await settle(page, 1);
  }
  await touch(cdp, 'touchEnd', []);
  await settle(page, 16);
  view = await state(page);
  assert.equal(view.owned.length, owned + 1);
  assert.equal(view.zoom, pinched.zoom);
  const unit = g.ratio / view.screen[2];  // game pixels per CSS pixel
  assert.ok(Math.abs(view.x - pinched.x + 60 * unit) <= 1 && Math.abs(view.y - pinched.y - 30 * unit) <= 1,
            `dragged to ${view.x}, ${view.y}`);
  const dragged = view;

  // Two quick taps on a world for sale, as a finger makes them: it is bought, the view stays.
  const second = forSale(g, worlds, view)[0];
  const [dx, dy] = cssOf(g, second, view);
  await page.evaluate(([x, y]) => {
    const c = Module.canvas;
    const send = (type, px, down) => {
      const t = new Touch({ identifier: 7, target: c, clientX: px, clientY: y });
      c.dispatchEvent(new TouchEvent(type, { cancelable: true, bubbles: true, touches: down ? [t] : [],
                                              targetTouches: down ? [t] : [], changedTouches: [t] }));
    };
    send('touchstart', x, true);
    send('touchend', x, false);
    send('touchstart', x + 2, true);
    send('touchend', x + 2, false);
  }, [dx, dy]);
  await settle(page, 8);
  view = await state(page);
  assert.ok(view.owned.includes(second.i), 'two quick taps buy');
  assert.equal(view.owned.length, owned + 2);
  assert.deepEqual([view.zoom, view.x, view.y], [dragged.zoom, dragged.x, dragged.y]);

  // A world for sale dragged under the top panel: a tap on the panel buys nothing.
  const hidden = forSale(g, worlds, view)[0];
  const [hx, hy] = cssOf(g, hidden, view);
  await touch(cdp, 'touchStart', [[hx, hy]]);
  for (let s = 1; s <= 6; s++) {
    await touch(cdp, 'touchMove', [[hx + ((90 - hx) * s) / 6, hy + ((46 - hy) * s) / 6]]);
    await settle(page, 1);
  }
  await touch(cdp, 'touchEnd', []);
  await settle(page, 8);
  view = await state(page);
  const [px, py] = cssOf(g, hidden, view);
  assert.ok(px < 170 && py < 85, `the world under the panel at ${px}, ${py}`);
  await tap(page, cdp, px, py);
  await settle(page, 8);
  view = await state(page);
  assert.ok(!view.owned.includes(hidden.i), 'a tap on the panel bought the world under it');
  assert.equal(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY].join()), '1,0,0');
  assert.deepEqual(errors, []);
  await ctx.close();
});

const screenNow = async (page) => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_screen_json())));

// A tap in the middle of the button labelled label of the screen up.
async function press(page, cdp, label) {
  const g = await geometry(page);
  const { buttons, scale } = await screenNow(page);
  const b = buttons.find((x) => x.label === label);
  assert.ok(b, `no button ${label} among ${buttons.map((x) => x.label)}`);
  await tap(page, cdp, g.left + ((b.x + b.w / 2) * scale) / g.ratio, g.top + ((b.y + b.h / 2) * scale) / g.ratio);
  await settle(page, 4);
}

test('a first visit shows how to play; a tap closes it; the prompt offers today\'s galaxy', async () => {
  const { ctx, page, cdp, errors } = await openPhone('', null, true);
  assert.equal((await screenNow(page)).screen, 'howtoplay');
  await tap(page, cdp, 195, 420);
  await settle(page, 4);
  assert.equal((await screenNow(page)).screen, 'prompt');
  const today = new Date().toISOString().slice(0, 10);
  await press(page, cdp, `Today's galaxy, ${today}`);
  await page.waitForFunction(() => document.activeElement.id === 'keys', null, { timeout: 5000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  assert.equal(new URL(page.url()).searchParams.get('seed'), today);
  assert.equal(await worldsText(page), desktopWorlds(today));
  await press(page, cdp, 'Leave');
  await press(page, cdp, 'How to play');
  assert.equal((await screenNow(page)).screen, 'howtoplay', 'how to play from the prompt, with a tap');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('the leave button and Back return to the prompt; Back from the prompt leaves the site', async () => {
  const ctx = await browser.newContext(PHONE);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(() => localStorage.setItem('orbivane.settings', 'game.won=1\n'));
  await page.goto(server.url + 'manifest.webmanifest');  // where the player came from
  await page.goto(server.url + '?seed=atlas2');           // a shared link
  await page.waitForFunction(() => { try { return Module._orbivane_frames() > 2; } catch (e) { return false; } },
                             null, { timeout: 60000 });
  const cdp = await ctx.newCDPSession(page);
  assert.equal((await screenNow(page)).screen, 'game');
  await press(page, cdp, 'Leave');
  assert.equal((await screenNow(page)).screen, 'prompt');
  await page.waitForFunction(() => !new URL(location.href).searchParams.has('seed'), null, { timeout: 5000 });
  // Another game from the prompt, then Back: the prompt again, in the same page.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  assert.equal(new URL(page.url()).searchParams.get('seed'), 'atlas2');
  const frames = await page.evaluate(() => Module._orbivane_frames());
  await page.goBack();
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) === '', null,
                             { timeout: 10000 });
  assert.ok(await page.evaluate((f) => Module._orbivane_frames() > f, frames), 'the same page, not a reload');
  assert.equal((await screenNow(page)).screen, 'prompt');
  // Back from the prompt leaves the site.
  await page.goBack();
  await page.waitForURL(/manifest\.webmanifest$/, { timeout: 10000 });
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('the win card: Share opens the share sheet, Play again plays the same galaxy, New seed the prompt', async () => {
  const ctx = await browser.newContext(PHONE);
  await ctx.addInitScript(() => {
    window.sharedTexts = [];
    navigator.share = (data) => { window.sharedTexts.push(data.text); return Promise.resolve(); };
  });
  const { page, cdp, errors } = await openPhone('?seed=orbivane', ctx);
  const galaxy = await worldsText(page);
  await page.evaluate(() => Module._orbivane_test_win());
  await settle(page, 4);
  assert.equal((await state(page)).won, true);
  await press(page, cdp, 'Share');
  const shared = await page.evaluate(() => window.sharedTexts);
  assert.equal(shared.length, 1);
  assert.match(shared[0], /^Orbivane: I won the galaxy orbivane in \d+\.\d\d s\. Play it: http:\/\/.*\/\?seed=orbivane$/);
  await press(page, cdp, 'Play again');
  const again = await state(page);
  assert.equal(again.won, false, 'a new game');
  assert.equal(await worldsText(page), galaxy, 'of the same galaxy');
  await page.evaluate(() => Module._orbivane_test_win());
  await settle(page, 4);
  await press(page, cdp, 'New seed');
  assert.equal((await screenNow(page)).screen, 'prompt');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a second visit plays with the network cut', async () => {
  const ctx = await browser.newContext(PHONE);
  const { page } = await openPhone('?seed=orbivane', ctx);
  // Once the worker is active its cache holds every file of the page.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await ctx.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module._orbivane_frames &&
                                   Module._orbivane_frames() > 2, null, { timeout: 60000 });
  assert.equal(await worldsText(page), desktopWorlds('orbivane'));
  const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
  assert.equal(manifest.display, 'standalone');
  await ctx.close();
});
