// The records in the browser: a game won on the page is kept in the browser's own storage, and the
// seed prompt shows its best time after a reload and after the browser was closed and opened again
// on the same profile; storage that refuses the write leaves the game playing, records off.
//
//   ORBIVANE_PAGE_DIR=build-wasm/page node --test web/tests/records.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import { chromium } from 'playwright-core';
import { chromiumOptions } from './chromium.mjs';
import { servePage } from './serve.mjs';

const BEST = [160, 170, 200];  // the best line's colour under the prompt's field

let server;
const profiles = [];
const open_contexts = new Set();

before(async () => {
  server = await servePage(process.env.ORBIVANE_PAGE_DIR);
});

after(async () => {
  for (const ctx of open_contexts) await ctx.close().catch(() => {});
  await server?.close();
  for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
});

function newProfile() {
  const p = fs.mkdtempSync(path.join(os.tmpdir(), 'orbivane-profile-'));
  profiles.push(p);
  return p;
}

// A browser on the test's own profile, a tab on the page at a size where a galaxy zoomed out three
// steps is wholly on the canvas.
async function launch(profile) {
  const ctx = await chromium.launchPersistentContext(profile, {
    ...chromiumOptions(),
    viewport: { width: 2400, height: 1600 }, screen: { width: 2400, height: 1600 },
  });
  open_contexts.add(ctx);
  ctx.on('close', () => open_contexts.delete(ctx));
  const page = ctx.pages()[0] || await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { ctx, page, errors };
}

async function open(page, query) {
  await page.goto(server.url + query);
  await page.waitForFunction(() => {
    try { return Module._orbivane_frames() > 2; } catch (e) { return false; }
  }, null, { timeout: 60000 });
}

async function settle(page, n = 4) {
  const start = await page.evaluate(() => Module._orbivane_frames());
  await page.waitForFunction((s) => Module._orbivane_frames() >= s, start + n, { timeout: 20000 });
}

const state = async (page) => JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_state_json())));

// The player's first touch loads the records' engine; they open a moment later.
async function recordsOpen(page) {
  await page.mouse.move(5, 5);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(() => Module._orbivane_records_on() === 1, null, { timeout: 30000 });
}

// Buys every world there is, clicking each one for sale until the clock stops.
async function win(page) {
  const worlds = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._orbivane_worlds_json()))).worlds;
  const box = await page.locator('#canvas').boundingBox();
  const [W, H] = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await page.mouse.move(box.x + W - 5, box.y + 5);
  for (let i = 0; i < 3; i++) {
    await page.mouse.wheel(0, 100);  // a notch towards the user: zoom out
    await settle(page, 2);
  }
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

// Pixels of the best line's colour in the band under the prompt's field.
async function bestLinePixels(page) {
  await settle(page);
  const png = PNG.sync.read(await page.locator('#canvas').screenshot());
  const y0 = Math.floor(png.height / 2) + 30;
  let n = 0;
  for (let y = y0; y < y0 + 20; y++) {
    for (let x = 0; x < png.width; x++) {
      const i = (y * png.width + x) * 4;
      if (Math.abs(png.data[i] - BEST[0]) + Math.abs(png.data[i + 1] - BEST[1]) + Math.abs(png.data[i + 2] - BEST[2]) <= 6) n++;
    }
  }
  return n;
}

// Escape back to the prompt, which offers the seed just played (and shows its best time, if any).
async function toPrompt(page) {
  await page.keyboard.down('Escape');
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) === '', null, { timeout: 20000 });
  await page.keyboard.up('Escape');
}

test('a win is kept, and shown after a reload and after the browser is opened again', async () => {
  const profile = newProfile();
  let { ctx, page, errors } = await launch(profile);
  await open(page, '?seed=orbivane');
  await recordsOpen(page);
  await toPrompt(page);
  assert.equal(await bestLinePixels(page), 0, 'no best time before the first win');
  await page.keyboard.press('Enter', { delay: 100 });
  await page.waitForFunction(() => Module.UTF8ToString(Module._orbivane_worlds_json()) !== '');
  await win(page);
  await toPrompt(page);
  assert.ok(await bestLinePixels(page) > 40, 'the best time under the field');

  await open(page, '?seed=orbivane');  // a reload: the link's galaxy, then Escape to the prompt
  await toPrompt(page);
  await page.waitForFunction(() => Module._orbivane_records_on() === 1, null, { timeout: 30000 });
  assert.ok(await bestLinePixels(page) > 40, 'after a reload');
  assert.deepEqual(errors, []);
  await ctx.close();

  ({ ctx, page, errors } = await launch(profile));
  await open(page, '?seed=orbivane');
  await toPrompt(page);
  await page.waitForFunction(() => Module._orbivane_records_on() === 1, null, { timeout: 30000 });
  assert.ok(await bestLinePixels(page) > 40, 'after closing and opening the browser');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('storage that refuses the write: the game plays on and says once that records are off', async () => {
  const { ctx, page } = await launch(newProfile());
  const messages = [];
  page.on('console', (m) => { if (m.type() === 'error') messages.push(m.text()); });
  await open(page, '?seed=12345');
  await recordsOpen(page);
  // Fill the site's storage to its quota: the win cannot be written.
  await page.evaluate(() => {
    let i = 0;
    for (let size = 1 << 16; size >= 1; size >>= 1) {
      const chunk = 'x'.repeat(size);
      for (;;) {
        try { localStorage.setItem('filler-' + i++, chunk); } catch (e) { break; }
      }
    }
  });
  const won = await win(page);
  assert.ok(won.won);
  await settle(page, 10);
  assert.equal(await page.evaluate(() => Module._orbivane_records_on()), 0);
  const off = messages.filter((m) => m.includes('records are off'));
  assert.equal(off.length, 1, messages.join('\n'));
  // The game goes on: the view still zooms.
  await page.mouse.wheel(0, -100);
  await settle(page, 3);
  assert.ok((await state(page)).zoom > won.zoom);
  await ctx.close();
});
