// Chromium for the page tests: $CHROMIUM when set, else the chromium found on PATH, started with
// the flags a machine without a GPU or a network needs (software WebGL; no background fetches,
// which a closed network refuses many at a time).
//
//   import { launchChromium, chromiumOptions } from './chromium.mjs';
//   const browser = await launchChromium();
//   const ctx = await chromium.launchPersistentContext(dir, { ...chromiumOptions(), viewport });
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const CHROMIUM_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                              '--disable-background-networking', '--disable-component-update', '--disable-sync',
                              '--no-first-run'];

// The browser to drive: $CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir || '.', 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to the browser to test with)');
}

// What chromium.launch and launchPersistentContext take: the browser and its flags. Chromium
// refuses to start as root without --no-sandbox (Playwright passes it as well).
export function chromiumOptions() {
  const root = process.getuid?.() === 0;
  return { executablePath: chromiumPath(), args: root ? ['--no-sandbox', ...CHROMIUM_ARGS] : CHROMIUM_ARGS };
}

export const launchChromium = () => chromium.launch(chromiumOptions());
