// node make_sw.mjs TEMPLATE DIR: writes DIR/sw.js from the service worker template, listing every
// other file of DIR (the page) and naming its cache after a hash of their contents, so each build
// with a change replaces the cache of the one before.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [template, dir] = process.argv.slice(2);
const files = fs.readdirSync(dir).filter((f) => f !== 'sw.js' && fs.statSync(path.join(dir, f)).isFile()).sort();
const hash = crypto.createHash('sha256');
for (const f of files) hash.update(f).update('\0').update(fs.readFileSync(path.join(dir, f)));
// The large icons are the browser's to fetch when the page is installed, and the records' engine
// the page's to fetch at the player's first touch: the worker keeps them as they are fetched.
const later = (f) => f.endsWith('-512.png') || f.startsWith('sqlite3.');
const list = ['./', ...files.filter((f) => f !== 'index.html' && !later(f))];
const sw = fs.readFileSync(template, 'utf8')
  .replace('@VERSION@', hash.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(list));
fs.writeFileSync(path.join(dir, 'sw.js'), sw);
