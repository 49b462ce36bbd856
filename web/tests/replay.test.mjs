// Replays in the page: a game won in Chromium is kept with its replay in the page's records and
// downloads from the win card, and the desktop program verifies that file at the page's time; a
// replay picked at the prompt (Ctrl+O) or dropped on the page plays there, a game recorded on the
// desktop among them. The page runs on Playwright's clock, moved on by the test, so that a game of a
// minute and a half is played in seconds.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page ORBIVANE_GAME=build/game/orbivane node --test web/tests/replay.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { servePage } from './serve.mjs';

// A game won on the desktop (tests/data/replays/README.md).
const DESKTOP_REPLAY = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tests', 'data', 'replays',
                                 'atlas2-desktop.replay');
const DESKTOP_MS = 96490;

let server, browser, folder;

before(async () => {
  server = await servePage(process.env.ORBIVANE_PAGE_DIR);
  browser = await launchChromium();
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbivane-replays-'));
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// ---- helpers -------------------------------------------------------------------------------------

// A tab on the page on a clock of the test's, not yet on its time: it runs as run() moves it on.
async function open(query) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // A player who has won before: no first-run card over the prompt.
  await page.addInitScript(() => localStorage.setItem('orbivane.settings', 'game.won=1\n'));
  await page.clock.install();
  await page.goto(server.url + query);
  await until(page, () => Module._orbivane_frames() > 2, 'the first frames');
  return { ctx, page, errors };
}

// Moves the page's clock on by ms, running its frames on the way.
const run = (page, ms) => page.clock.runFor(ms);

// Moves the clock on in steps until check (run in the page) holds; fails after limit ms of it.
async function until(page, check, what, limit = 60000) {
  for (let t = 0; t < limit; t += 100) {
    if (await page.evaluate(`(() => { try { return !!(${check})(); } catch (e) { return false; } })()`)) return;
    await run(page, 100);
  }
  assert.fail(`${what}: not after ${limit} ms of the page's clock`);
}

const json = async (page, hook) => {
  const text = await page.evaluate((h) => Module.UTF8ToString(Module[h]()), hook);
  return text ? JSON.parse(text) : null;
};

// Where a point of the logical screen is on the page, in CSS pixels.
async function cssAt(page, x, y) {
  const g = await page.evaluate(() => {
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, ratio: c.width / r.width };
  });
  const scale = (await json(page, '_orbivane_state_json'))?.screen[2] ?? (await json(page, '_orbivane_screen_json')).scale;
  return [g.left + (x * scale) / g.ratio, g.top + (y * scale) / g.ratio];
}

async function click(page, x, y) {
  await page.mouse.move(...(await cssAt(page, x, y)));
  await page.mouse.down();
  await run(page, 70);
  await page.mouse.up();
  await run(page, 70);
}

// Plays the game up as an impatient player does, by the rules: every half second a click on each
// world for sale; the ones the player cannot pay yet buy nothing.
async function playToWin(page) {
  const worlds = (await json(page, '_orbivane_worlds_json')).worlds;
  for (let round = 0; round < 600; round++) {
    const s = await json(page, '_orbivane_state_json');
    if (s.won) return s;
    const owned = new Set(s.owned);
    const [W, H] = s.screen;
    for (const [i, w] of worlds.entries()) {
      if (owned.has(i) || !w.links.some((l) => owned.has(l))) continue;
      await click(page, w.x * s.zoom + Math.floor(W / 2) - s.x, w.y * s.zoom + Math.floor(H / 2) - s.y);
    }
    await run(page, 500);
  }
  assert.fail('the game was not won');
}

async function button(page, label) {
  const b = (await json(page, '_orbivane_screen_json')).buttons.find((x) => x.label === label);
  assert.ok(b, `a button "${label}"`);
  return b;
}

const hex = (bytes) => Buffer.from(bytes).toString('hex');

// ---- the tests -----------------------------------------------------------------------------------

test('a win in the page keeps its replay and downloads it from the win card; the desktop verifies it', async () => {
  const { ctx, page, errors } = await open('?seed=atlas2');
  // The player's first touch loads the records' engine; they open a moment later.
  await page.mouse.move(5, 5);
  await page.mouse.down();
  await page.mouse.up();
  await until(page, () => Module._orbivane_records_on() === 1, 'the records open');
  const won = await playToWin(page);
  await run(page, 200);
  assert.equal((await json(page, '_orbivane_screen_json')).screen, 'game');

  const b = await button(page, 'Download replay (D)');
  const download = page.waitForEvent('download');
  await click(page, b.x + b.w / 2, b.y + b.h / 2);
  const file = await download;
  assert.equal(file.suggestedFilename(), 'atlas2.replay');
  const saved = path.join(folder, 'page.replay');
  await file.saveAs(saved);
  const bytes = fs.readFileSync(saved);
  assert.equal(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_test_best_replay())), hex(bytes),
               'the records keep the replay the card downloads');

  const verify = spawnSync(process.env.ORBIVANE_GAME, ['--verify', saved], { encoding: 'utf8' });
  assert.equal(verify.status, 0, verify.stderr);
  const seconds = `${Math.floor(won.elapsed / 1000)}.${String(Math.floor(won.elapsed / 10) % 100).padStart(2, '0')} s`;
  assert.match(verify.stdout, new RegExp(`^seed: "atlas2" \\(-?\\d+\\)\\ntime: ${seconds.replace('.', '\\.')} \\(${won.elapsed} ms\\)\\nverdict: a consistent win`));
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a replay picked at the prompt or dropped on the page plays there at its pace; Escape comes back', async () => {
  const { ctx, page, errors } = await open('');
  assert.equal((await json(page, '_orbivane_screen_json')).screen, 'prompt');
  const link = await button(page, 'Ctrl+O, or drop its file here: watch a replay');
  const { scale } = await json(page, '_orbivane_screen_json');
  const H = (await page.evaluate(() => Module.canvas.height)) / scale;
  assert.ok(link.y + link.h >= H - 30, `at the bottom of the prompt: ${link.y} of ${H}`);
  const replay = fs.readFileSync(DESKTOP_REPLAY);
  const screen = async () => (await json(page, '_orbivane_screen_json')).screen;

  // Ctrl+O opens the page's file picker (the browser's own open dialog stays shut).
  const chooser = page.waitForEvent('filechooser');
  await page.keyboard.down('Control');
  await page.keyboard.press('o');
  await page.keyboard.up('Control');
  await run(page, 100);
  await (await chooser).setFiles({ name: 'atlas2-desktop.replay', mimeType: 'application/octet-stream', buffer: replay });
  await until(page, () => JSON.parse(Module.UTF8ToString(Module._orbivane_screen_json())).screen === 'replay',
              'the replay screen');
  await run(page, 30000);
  const midway = await json(page, '_orbivane_state_json');
  assert.ok(!midway.won && midway.elapsed > 25000 && midway.elapsed < 35000, `at its pace: ${midway.elapsed} ms`);
  await page.keyboard.down('Escape');
  await run(page, 200);
  await page.keyboard.up('Escape');
  await run(page, 100);
  assert.equal(await screen(), 'prompt');

  // The game won on the desktop, dropped on the page, plays to its win at the desktop's time.
  const transfer = await page.evaluateHandle((data) => {
    const t = new DataTransfer();
    t.items.add(new File([new Uint8Array(data)], 'atlas2-desktop.replay'));
    return t;
  }, [...replay]);
  await page.dispatchEvent('#canvas', 'drop', { dataTransfer: transfer });
  await until(page, () => JSON.parse(Module.UTF8ToString(Module._orbivane_screen_json())).screen === 'replay',
              'the replay screen');
  await until(page, () => JSON.parse(Module.UTF8ToString(Module._orbivane_state_json())).won, 'the win', 120000);
  assert.equal((await json(page, '_orbivane_state_json')).elapsed, DESKTOP_MS);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('on a phone the prompt has a button that opens the file picker', async () => {
  const ctx = await browser.newContext({ viewport: { width: 412, height: 915 }, hasTouch: true, isMobile: true,
                                         deviceScaleFactor: 2.625 });
  const page = await ctx.newPage();
  await page.addInitScript(() => localStorage.setItem('orbivane.settings', 'game.won=1\n'));
  await page.clock.install();
  await page.goto(server.url);
  await until(page, () => Module._orbivane_frames() > 2, 'the first frames');
  const b = await button(page, 'Watch a replay');
  const chooser = page.waitForEvent('filechooser');
  await page.touchscreen.tap(...(await cssAt(page, b.x + b.w / 2, b.y + b.h / 2)));
  await run(page, 100);
  await (await chooser).setFiles({ name: 'atlas2-desktop.replay', mimeType: 'application/octet-stream',
                                   buffer: fs.readFileSync(DESKTOP_REPLAY) });
  await until(page, () => JSON.parse(Module.UTF8ToString(Module._orbivane_screen_json())).screen === 'replay',
              'the replay screen');
  await ctx.close();
});
