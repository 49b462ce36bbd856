// The page in Debian's Chromium, headless, with WebGL2 on SwiftShader: the seed prompt, a galaxy
// from a typed seed on the whole galaxy, replaying it, the view's wheel zoom, middle-button return to
// the whole galaxy and right drag, and
// the same galaxy as the desktop build for the same seed, compared through the page's worlds hook.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page ORBIVANE_WORLDS_JSON=build/web/orbivane-worlds-json \
//     node --test web/tests/
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { PNG } from 'pngjs';
import { launchChromium } from './chromium.mjs';
import { servePage } from './serve.mjs';

const WORLD_COLOURS = [[220, 20, 30], [0, 185, 40], [0, 95, 235]];
const STRIP = [0, 10, 60];

let server, browser, page, W, H;
// Errors thrown on the page (uncaught exceptions, rejected promises), until a test takes them.
const pageErrors = [];

before(async () => {
  server = await servePage(process.env.ORBIVANE_PAGE_DIR);
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on('pageerror', (e) => pageErrors.push(e.message));
  // A player who has won before: the page opens at the prompt, not at how to play.
  await page.addInitScript(() => localStorage.setItem('orbivane.settings', 'game.won=1\n'));
  await page.goto(server.url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module._orbivane_frames &&
                                   Module._orbivane_frames() > 2, null, { timeout: 60000 });
  ({ W, H } = await page.evaluate(() => ({ W: Module.canvas.width, H: Module.canvas.height })));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// ---- helpers -------------------------------------------------------------------------------------

const frames = () => page.evaluate(() => Module._orbivane_frames());
const worlds = async () => {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()));
  return text ? JSON.parse(text).worlds : null;
};
const rawWorlds = () => page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()));

// Lets the game run n more frames (it polls its input once a frame).
async function settle(n = 4) {
  const start = await frames();
  await page.waitForFunction((s) => Module._orbivane_frames() >= s, start + n, { timeout: 20000 });
}

// The canvas as the page shows it: RGB at (x, y) in canvas pixels.
async function snapshot() {
  const png = PNG.sync.read(await page.locator('#canvas').screenshot());
  assert.equal(png.width, W);
  return (x, y) => {
    const i = (Math.round(y) * png.width + Math.round(x)) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2]];
  };
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);

async function canvasPoint(x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x + x, box.y + y];
}

// A key held for a few frames, as a hand does (keys pressed and released at once: quick_input.test.mjs).
const tap = (key) => page.keyboard.press(key, { delay: 100 });

async function startGame(seed) {
  for (let i = 0; i < 12; i++) await tap('Backspace');
  await page.keyboard.type(seed);
  await tap('Enter');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  await settle();
}

// The view of the game being played: {zoom, x, y, ...} (orbivane_state_json).
const view = async () => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_state_json())));

// Where world w's disc sits for the view v ({zoom, x, y}: the camera's offset, window pixels).
function screenOf(w, v) {
  return [w.x * v.zoom + Math.floor(W / 2) - v.x, w.y * v.zoom + Math.floor(H / 2) - v.y];
}
const radiusOf = (v) => Math.max(16, 48 * v.zoom);

// Worlds whose disc lies wholly on the canvas, clear of the display's two panels.
function visible(ws, v) {
  const r = radiusOf(v) + 6;
  return ws.filter((w) => {
    const [x, y] = screenOf(w, v);
    const panel = x - r < 190 && (y - r < 102 || y + r > H - 30);
    return !panel && x - r > 0 && x + r < W && y - r > 0 && y + r < H;
  });
}

// Each world's disc, a little below its centre (under its price label), shows the world's colour.
async function expectDiscs(ws, v, atleast = 3) {
  const pixel = await snapshot();
  const shown = visible(ws, v);
  assert.ok(shown.length >= atleast, `only ${shown.length} worlds on the canvas`);
  for (const w of shown) {
    const [x, y] = screenOf(w, v);
    const got = pixel(x, y + 0.75 * radiusOf(v));
    assert.ok(near(got, WORLD_COLOURS[w.color]), `world at ${w.x},${w.y}: ${got} at ${x},${y}`);
  }
}

// Fails with the page's errors since the last call, if any (those of loading the page included).
function takePageErrors() {
  const seen = pageErrors.splice(0);
  if (seen.length) throw new Error(`errors on the page: ${seen.join(' | ')}`);
}

// A test of the page: an error the page throws while it runs fails it, as a failed check does.
function pageTest(name, body) {
  test(name, async () => {
    try {
      await body();
    } finally {
      takePageErrors();
    }
  });
}

// ---- the tests -----------------------------------------------------------------------------------

pageTest('the canvas is the screen less 192 x 128 and the prompt shows its strip and caption', async () => {
  const screen = await page.evaluate(() => [screen.width, screen.height]);
  assert.deepEqual([W, H], [screen[0] - 192, screen[1] - 128]);
  assert.equal(await page.title(), 'Orbivane');
  const pixel = await snapshot();
  const fx = Math.floor(W / 2) - 60, fy = Math.floor(H / 2) + 10;
  assert.ok(near(pixel(fx + 100, fy + 17), STRIP), 'the dark-blue strip behind the field');
  // The caption: white glyph pixels in the band 20 pixels above the field, centred.
  let white = 0;
  for (let y = fy - 20; y < fy - 2; y++)
    for (let x = Math.floor(W / 2) - 150; x < Math.floor(W / 2) + 150; x++)
      if (near(pixel(x, y), [255, 255, 255])) white++;
  assert.ok(white > 150, `caption pixels: ${white}`);
});

pageTest('a typed seed and Enter give a galaxy with the three world colours and white owner rings', async () => {
  await startGame('Orbivane');
  const ws = await worlds();
  assert.ok(ws.length >= 20, `${ws.length} worlds`);
  for (const w of ws) assert.equal(w.links.filter((l) => l >= 0).length, 3);
  await page.mouse.move(...(await canvasPoint(W - 2, 2)));  // nothing hovered
  await settle();
  // The game opens on the whole galaxy: every world shows.
  const v = await view();
  await expectDiscs(ws, v, ws.length);
  // The player owns the nearest world of each colour: white rings, 5 pixels wide, around them.
  const pixel = await snapshot();
  const owned = [0, 1, 2].map((c) => ws.find((w) => w.color === c)).filter(Boolean);
  for (const w of owned) {
    const [x, y] = screenOf(w, v);
    assert.ok(near(pixel(x, y - radiusOf(v) - 2.5), [255, 255, 255]), `ring above world ${w.x},${w.y}`);
  }
});

pageTest('Escape and Enter replay the same galaxy', async () => {
  const before = await rawWorlds();
  await page.keyboard.down('Escape');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) === '', null,
                             { timeout: 20000 });
  await page.keyboard.up('Escape');
  await settle();
  await tap('Enter');  // the prompt offers the previous seed
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  assert.equal(await rawWorlds(), before);
});

pageTest('the wheel zooms by 1.25 a step, the middle button goes back to the whole galaxy, the right button drags', async () => {
  const ws = await worlds();
  const [cx, cy] = await canvasPoint(W - 2, 2);
  await page.mouse.move(cx, cy);
  const home = await view();
  await page.mouse.wheel(0, -100);  // one notch away from the user: zoom in by 1.25
  await settle();
  const zoomed = await view();
  assert.equal(zoomed.zoom, home.zoom * 1.25);
  await expectDiscs(ws, zoomed);
  await page.mouse.move(cx - 200, cy + 200);
  await page.mouse.down({ button: 'right' });
  await settle(2);
  await page.mouse.move(cx - 170, cy + 190, { steps: 3 });
  await settle(2);
  await page.mouse.up({ button: 'right' });
  await page.mouse.move(cx, cy);
  await settle();
  const dragged = await view();
  assert.deepEqual([dragged.x, dragged.y], [zoomed.x - 30, zoomed.y + 10]);
  await expectDiscs(ws, dragged);
  await page.mouse.down({ button: 'middle' });
  await settle(2);  // held across polls, as a hand holds it
  await page.mouse.up({ button: 'middle' });
  await settle();
  const back = await view();
  assert.deepEqual([back.zoom, back.x, back.y], [home.zoom, home.x, home.y]);
  await expectDiscs(ws, back, ws.length);
  const menu = await page.evaluate(() => {
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    return Module.canvas.dispatchEvent(e);
  });
  assert.equal(menu, false, 'the context menu is suppressed over the canvas');
});

pageTest('the same seed gives the same galaxy as the desktop build, world for world', async () => {
  const tool = process.env.ORBIVANE_WORLDS_JSON;
  assert.ok(tool, 'ORBIVANE_WORLDS_JSON names the desktop build\'s orbivane-worlds-json');
  for (const seed of ['Orbivane', '12345', 'Zebra 7']) {
    await page.keyboard.down('Escape');
    await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) === '');
    await page.keyboard.up('Escape');
    await settle();
    await startGame(seed);
    const desktop = execFileSync(tool, [seed], { encoding: 'utf8' }).trim();
    const shown = await rawWorlds();
    assert.deepEqual(JSON.parse(shown).worlds, JSON.parse(desktop).worlds, `seed ${seed}`);
    assert.equal(shown, desktop, `seed ${seed}: the same numbers, written alike`);
  }
});

pageTest('the seed prompt copies to the page\'s clipboard and pastes from it', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  await page.keyboard.down('Escape');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) === '');
  await page.keyboard.up('Escape');
  await settle();
  for (let i = 0; i < 12; i++) await tap('Backspace');
  await page.keyboard.type('atlas2');
  await tap('Control+A');
  await tap('Control+C');
  await settle();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'atlas2', 'copied');
  // Another program's text: the tab is no character the prompt takes, and upper case is the same
  // seed. The paste key replaces the selected seed with it.
  await page.evaluate(() => navigator.clipboard.writeText('NEB\tULA'));
  await tap('Control+A');
  await tap('Control+V');
  await settle();
  await tap('Enter');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  assert.equal(new URL(page.url()).searchParams.get('seed'), 'nebula', 'the pasted seed, without its tab');
});

const screenNow = async () => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_screen_json())));

pageTest('a win shows the card; C copies the result with the page\'s link; Enter plays the galaxy again', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  const before = await rawWorlds();
  assert.notEqual(before, '', 'a game is up');
  await page.evaluate(() => Module._orbivane_test_win());
  await settle();
  const won = await view();
  assert.equal(won.won, true);
  const labels = (await screenNow()).buttons.map((b) => b.label);
  assert.deepEqual(labels, ['Play again (Enter)', 'New seed (Esc)', 'Copy (C)', 'Download replay (D)']);
  await tap('c');
  await settle();
  const line = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(line, /^Orbivane: I won the galaxy nebula in \d+\.\d\d s(?: \(a new best\))?\. Play it: (.*)$/);
  assert.equal(line.slice(line.indexOf('Play it: ') + 9), server.url.replace(/\/$/, '') + '/?seed=nebula');
  await tap('Enter');
  await settle();
  const again = await view();
  assert.equal(again.won, false, 'a new game');
  assert.equal(await rawWorlds(), before, 'of the same galaxy');
});

pageTest('F1 at the prompt shows how to play; Tab fills today\'s galaxy', async () => {
  await page.keyboard.down('Escape');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) === '');
  await page.keyboard.up('Escape');
  await settle();
  await tap('F1');
  await settle();
  assert.equal((await screenNow()).screen, 'howtoplay');
  await tap('Escape');
  await settle();
  assert.equal((await screenNow()).screen, 'prompt');
  const today = new Date().toISOString().slice(0, 10);
  assert.ok((await screenNow()).buttons.some((b) => b.label === `Tab: today's galaxy, ${today}`));
  await tap('Tab');
  await settle();
  await tap('Enter');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null,
                             { timeout: 20000 });
  assert.equal(new URL(page.url()).searchParams.get('seed'), today);
});

pageTest('the page measures its first frame and the time per frame', async () => {
  const stats = await page.evaluate(() => ({
    frames: Module._orbivane_frames(),
    first: Module._orbivane_first_frame_ms(),
    busy: Module._orbivane_busy_ms(),
  }));
  assert.ok(stats.frames > 10 && stats.first > 0 && stats.busy > 0);
  console.log(`# page: first frame ${stats.first.toFixed(0)} ms after load; ` +
              `${(stats.busy / stats.frames).toFixed(2)} ms of CPU per frame over ${stats.frames} frames`);
});

test('an error thrown on the page fails the test that saw it', async () => {
  await page.evaluate(() => setTimeout(() => { throw new Error('thrown on purpose'); }));
  await new Promise((done) => {
    const poll = () => (pageErrors.length ? done() : setTimeout(poll, 20));
    poll();
  });
  assert.throws(takePageErrors, /errors on the page: thrown on purpose/);
  assert.doesNotThrow(takePageErrors);
});
