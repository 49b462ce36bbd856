// The game's page beside other pages (the bare WebGL2 page, an older build of the game) in one
// headless Chromium: ms from navigation to the first frame shown, the CPU each frame takes, and the
// files a first visit fetches, raw and after gzip -9. Every load is in a fresh browser context, so
// nothing comes from a cache; the pages take turns, round after round, and the medians are shown.
// A first round is not counted: the browser starts its GPU process at the first WebGL context.
//
//   node bench/web/first_frame.mjs [--rounds N] [--seconds S] NAME=FOLDER...
//   node bench/web/first_frame.mjs game=build-web/page bare=build-web/bare
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { servePage } from '../../web/tests/serve.mjs';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const [value] = args.splice(i, 2).slice(1);
  return Number(value);
};
const rounds = option('--rounds', 7);
const seconds = option('--seconds', 3);
const pages = args.map((a) => {
  const [name, dir] = a.includes('=') ? a.split('=') : [path.basename(a), a];
  return { name, dir, first: [], cpu: [] };
});
if (pages.length === 0) {
  console.error('usage: first_frame.mjs [--rounds N] [--seconds S] NAME=FOLDER...');
  process.exit(2);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;

function sizes(dir) {
  let raw = 0, gz = 0;
  for (const f of fs.readdirSync(dir)) {
    const bytes = fs.readFileSync(path.join(dir, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gz };
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  for (const p of pages) p.server = await servePage(p.dir);
  for (let r = -1; r < rounds; r++) {
    for (const p of pages) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      await page.goto(p.server.url);
      // NOTE: the hooks throw until the module has started.
      await page.waitForFunction(() => {
        try {
          return Module._orbivane_frames() > 0;
        } catch {
          return false;
        }
      }, null, { timeout: 60000 });
      const first = await page.evaluate(() => Module._orbivane_first_frame_ms());
      if (r < 0) {
        await context.close();
        continue;
      }
      p.first.push(first);
      const before = await page.evaluate(() => [Module._orbivane_frames(), Module._orbivane_busy_ms()]);
      await page.waitForTimeout(seconds * 1000);
      const after = await page.evaluate(() => [Module._orbivane_frames(), Module._orbivane_busy_ms()]);
      p.cpu.push((after[1] - before[1]) / Math.max(1, after[0] - before[0]));
      await context.close();
    }
  }
} finally {
  for (const p of pages) await p.server?.close();
  await browser.close();
}

const base = median(pages[0].first);
console.log(`${rounds} rounds, medians; CPU per frame over ${seconds} s after the first frame`);
console.log('page            first frame   vs first   CPU/frame   files (raw)   files (gzip -9)');
for (const p of pages) {
  const s = sizes(p.dir);
  const first = median(p.first);
  console.log(`${p.name.padEnd(15)} ${first.toFixed(0).padStart(8)} ms ${(first / base).toFixed(2).padStart(9)}x ` +
              `${median(p.cpu).toFixed(3).padStart(8)} ms ${kib(s.raw).padStart(13)} ${kib(s.gz).padStart(16)}`);
}
