// The page and a shared board at its own origin: the seed prompt shows today's three fastest from
// it, and a game won on the page is sent to it under the name ?name= gave; a page served without a
// board plays as ever and says nothing of one.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page ORBIVANE_BOARD_SERVER=build/tests/board/board_test_server \
//     node --test web/tests/board.test.mjs
// The board is the tests' own build of orbivane-board, whose verdicts come from the replay's text
// ("win SEED MS") or its header, so the test can choose the wins it keeps and win with resources
// given by a test hook (the real check would refuse those purchases: tests/board/ covers it).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import { launchChromium } from './chromium.mjs';
import { servePage } from './serve.mjs';

const BEST = [160, 170, 200];  // the colour of the lines under the prompt's field

let board, boardUrl, folder, browser;

// The board program on a free port; its address once it says it serves.
function startBoard() {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbivane-board-'));
  board = spawn(process.env.ORBIVANE_BOARD_SERVER, ['--db', path.join(folder, 'board.sqlite'), '--listen',
                '127.0.0.1:0', '--submits-per-minute', '0'], { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    board.stderr.on('data', (d) => {
      text += d;
      const m = text.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve(m[1]);
    });
    board.on('exit', (code) => reject(new Error(`the board ended (${code}): ${text}`)));
  });
}

before(async () => {
  boardUrl = await startBoard();
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  board?.kill('SIGTERM');
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

async function keep(name, seed, ms) {
  const replay = Buffer.from(`win ${seed} ${ms}`).toString('base64');
  const r = await fetch(boardUrl + 'api/wins', { method: 'POST', body: JSON.stringify({ name, replay }) });
  assert.equal(r.status, 201, await r.text());
}

async function prompt(server, query = '') {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // A player who has won before: the page opens at the prompt, not at how to play.
  await page.addInitScript(() => localStorage.setItem('orbivane.settings', 'game.won=1\n'));
  await page.goto(server.url + query);
  await page.waitForFunction(() => {
    try { return Module._orbivane_frames() > 2; } catch (e) { return false; }
  }, null, { timeout: 60000 });
  return { page, errors };
}

const today = async (page) => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_today_json())));

// Pixels of the lines' colour below the prompt's field (no best line shows: no records here).
async function linePixels(page) {
  const png = PNG.sync.read(await page.locator('#canvas').screenshot());
  let n = 0;
  for (let y = Math.floor(png.height / 2) + 20; y < png.height; y++) {
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4;
      if (Math.abs(png.data[i] - BEST[0]) + Math.abs(png.data[i + 1] - BEST[1]) + Math.abs(png.data[i + 2] - BEST[2]) <= 6) n++;
    }
  }
  return n;
}

test("the prompt shows today's three fastest from the board at the page's origin", async () => {
  const day = new Date().toISOString().slice(0, 10);
  await keep('cy', day, 70000);
  await keep('bob', day, 40000);
  await keep('dee', day, 90000);
  await keep('ada', day, 50000);
  await keep('eve', 'atlas2', 1000);
  const server = await servePage(process.env.ORBIVANE_PAGE_DIR, boardUrl);
  try {
    const { page, errors } = await prompt(server);
    await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_today_json()) !== '[]', null, { timeout: 20000 });
    assert.deepEqual(await today(page), ['Today on the board:', '1st bob 40.00 s', '2nd ada 50.00 s', '3rd cy 70.00 s']);
    assert.ok(await linePixels(page) > 100, "today's lines are drawn under the field");
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await server.close();
  }
});

const state = async (page) => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_state_json())));

async function settle(page, n = 4) {
  const start = await page.evaluate(() => Module._orbivane_frames());
  await page.waitForFunction((f) => Module._orbivane_frames() >= f, start + n, { timeout: 20000 });
}

// Buys every world there is (with resources given by the test hook), clicking each one for sale
// until the clock stops, as the records' page test does.
async function win(page) {
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null, { timeout: 20000 });
  const worlds = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()))).worlds;
  const box = await page.locator('#canvas').boundingBox();
  const [W, H] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await page.evaluate(() => Module._orbivane_test_give(1000000));
  for (let round = 0; round < 80; round++) {
    const s = await state(page);
    if (s.won) return s;
    const owned = new Set(s.owned);
    const next = worlds.findIndex((w, i) => !owned.has(i) && w.links.some((l) => owned.has(l)));
    if (next < 0) {  // every world is owned: the next frame sees the victory
      await settle(page, 2);
      continue;
    }
    const w = worlds[next];
    await page.mouse.move(box.x + w.x * s.zoom + Math.floor(W / 2) - s.x, box.y + w.y * s.zoom + Math.floor(H / 2) - s.y);
    await page.mouse.down();
    await settle(page, 2);
    await page.mouse.up();
    await settle(page, 2);
  }
  assert.fail('the game was not won');
}

test('a game won on the page is sent to the board under its name', async () => {
  const server = await servePage(process.env.ORBIVANE_PAGE_DIR, boardUrl);
  try {
    const { page, errors } = await prompt(server, '?seed=pagewin&name=ada');
    await win(page);
    let top;
    for (let i = 0; i < 100; i++) {
      top = await (await fetch(boardUrl + 'api/top?seed=pagewin')).json();
      if (top.entries.length) break;
      await new Promise((done) => setTimeout(done, 100));
    }
    assert.equal(top.entries.length, 1, 'the win reached the board');
    assert.equal(top.entries[0].name, 'ada');
    assert.ok(top.entries[0].ms > 0);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await server.close();
  }
});

test('a page without a board plays as ever', async () => {
  const server = await servePage(process.env.ORBIVANE_PAGE_DIR);
  try {
    const { page, errors } = await prompt(server);
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    const start = await page.evaluate(() => Module._orbivane_frames());
    await page.waitForFunction((s) => Module._orbivane_frames() >= s + 30, start, { timeout: 20000 });
    assert.deepEqual(await today(page), []);
    assert.equal(await linePixels(page), 0);
    assert.deepEqual(logs.filter((l) => l.includes('board')), [], 'nothing said of a board');
    await page.keyboard.press('Enter', { delay: 100 });
    await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '', null, { timeout: 20000 });
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await server.close();
  }
});
