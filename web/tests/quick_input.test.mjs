// Quick presses on the page in Chromium: keys pressed and released with no time between, a mouse
// click with no hold followed at once by a move onto another world, and finger taps (touch
// emulation, through the DevTools protocol). Each counts once, and a click or tap buys the world it
// was made on.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page node --test web/tests/quick_input.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './chromium.mjs';
import { servePage } from './serve.mjs';

const TIMES = 20;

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

// A tab on the page (query: '?seed=...'), its game's frames running; page errors are collected.
async function open(query, options) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + query);
  await page.waitForFunction(() => {
    try { return Module._orbivane_frames() > 2; } catch (e) { return false; }
  }, null, { timeout: 60000 });
  return { ctx, page, errors };
}

async function settle(page, n = 4) {
  const start = await page.evaluate(() => Module._orbivane_frames());
  await page.waitForFunction((s) => Module._orbivane_frames() >= s, start + n, { timeout: 20000 });
}

// The game being played ({zoom, x, y, owned, screen, ...}), null at the seed prompt.
const state = async (page) => {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._orbivane_state_json()));
  return text ? JSON.parse(text) : null;
};
const galaxy = async (page) => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()))).worlds;

// Where world w is drawn, in CSS pixels of the page.
async function cssOf(page, w, view) {
  const g = await page.evaluate(() => {
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, ratio: c.width / r.width };
  });
  const [Wl, Hl, scale] = view.screen;
  const x = w.x * view.zoom + Math.floor(Wl / 2) - view.x;
  const y = w.y * view.zoom + Math.floor(Hl / 2) - view.y;
  return [g.left + (x * scale) / g.ratio, g.top + (y * scale) / g.ratio];
}

// Worlds not owned, drawn well inside the canvas and clear of the display's panels; those for sale
// (linked to an owned world) first, nearest the galaxy's centre first.
async function onCanvas(page, worlds, view) {
  const owned = new Set(view.owned);
  const box = await page.evaluate(() => Module.canvas.getBoundingClientRect().toJSON());
  const out = [];
  for (const [i, w] of worlds.entries()) {
    if (owned.has(i)) continue;
    const [x, y] = await cssOf(page, w, view);
    const inside = x > box.left + 30 && x < box.right - 30 && y > box.top + 30 && y < box.bottom - 40 &&
                   !(x < box.left + 200 && y < box.top + 110);
    if (inside) out.push({ ...w, i, sale: w.links.some((l) => owned.has(l)), at: [x, y] });
  }
  return out.sort((a, b) => (b.sale - a.sale) || Math.hypot(a.x, a.y) - Math.hypot(b.x, b.y));
}

// The worlds that became the player's since `before` other than `bought` joined by themselves: each
// has all three neighbours owned.
function joinedByThemselves(worlds, before, view, bought) {
  const owned = new Set(view.owned);
  return view.owned.filter((i) => !before.includes(i) && i !== bought)
    .every((i) => worlds[i].links.every((l) => owned.has(l)));
}

// A galaxy zoomed out by some wheel notches, with plenty to spend.
async function zoomedOutGame(page, notches) {
  await page.evaluate(() => Module._orbivane_test_give(100000));
  const box = await page.evaluate(() => Module.canvas.getBoundingClientRect().toJSON());
  await page.mouse.move(box.left + 5, box.top + 5);
  for (let i = 0; i < notches; i++) {
    await page.mouse.wheel(0, 100);
    await settle(page, 2);
  }
  return { worlds: await galaxy(page), view: await state(page) };
}

// ---- the tests -----------------------------------------------------------------------------------

test('keys pressed and released at once each count: Escape leaves the game, Enter starts one', async () => {
  const { ctx, page, errors } = await open('?seed=quick');
  assert.ok(await state(page), 'in a game');
  for (let i = 1; i <= TIMES; i++) {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_state_json()) === '', null,
                               { timeout: 5000 }).catch(() => assert.fail(`Escape tap ${i} not seen`));
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_state_json()) !== '', null,
                               { timeout: 5000 }).catch(() => assert.fail(`Enter tap ${i} not seen`));
  }
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a click with no hold buys the world clicked, even with a move at once onto another', async () => {
  const { ctx, page, errors } = await open('?seed=quick');
  let { worlds, view } = await zoomedOutGame(page, 5);
  for (let i = 1; i <= TIMES; i++) {
    const shown = await onCanvas(page, worlds, view);
    const [target, ...forsale] = shown.filter((w) => w.sale);
    assert.ok(target, `a world for sale on the canvas before click ${i}`);
    // Onto another world for sale while there is one; late in the game (worlds join by themselves
    // as the clock runs) onto any other world, one of the player's at the least: a release acted
    // on where the pointer went instead of where the button came up buys nothing there either.
    const other = forsale[0] ?? shown.find((w) => w.i !== target.i) ??
                  { at: await cssOf(page, worlds[view.owned[0]], view) };
    const before = view.owned;
    await page.mouse.click(...target.at);
    await page.mouse.move(...other.at);
    await page.waitForFunction((t) => JSON.parse(Module.UTF8ToString(Module._orbivane_state_json())).owned.includes(t),
                               target.i, { timeout: 5000 }).catch(() => assert.fail(`click ${i}: not bought`));
    await settle(page);
    view = await state(page);
    assert.ok(joinedByThemselves(worlds, before, view, target.i), `click ${i}: only the world clicked was bought`);
  }
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('finger taps each buy the world tapped', async () => {
  const { ctx, page, errors } = await open('?seed=quick', { hasTouch: true });
  const cdp = await ctx.newCDPSession(page);
  let { worlds, view } = await zoomedOutGame(page, 5);
  for (let i = 1; i <= TIMES; i++) {
    const [target] = (await onCanvas(page, worlds, view)).filter((w) => w.sale);
    assert.ok(target, `a world for sale on the canvas before tap ${i}`);
    const before = view.owned;
    // Down and up at once, with no frame between, as a quick finger does.
    const point = [{ x: target.at[0], y: target.at[1], id: 1 }];
    await Promise.all([cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point }),
                       cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] })]);
    await page.waitForFunction((t) => JSON.parse(Module.UTF8ToString(Module._orbivane_state_json())).owned.includes(t),
                               target.i, { timeout: 5000 }).catch(() => assert.fail(`tap ${i}: not bought`));
    await settle(page);
    view = await state(page);
    assert.ok(joinedByThemselves(worlds, before, view, target.i), `tap ${i}: only the world tapped was bought`);
  }
  assert.deepEqual(errors, []);
  await ctx.close();
});
