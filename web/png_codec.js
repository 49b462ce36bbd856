// The browser build's PNG codec: PNG's own steps (chunks, filters, interlacing, samples) written
// here on fflate's zlib, behind the two calls png_bridge.js makes. Bundled by esbuild into one
// small script that runs before the module (emcc --pre-js), in the page and under node alike.
// The wasm side (image/png_web.cpp) has checked the chunks already (order, lengths, CRCs, IHDR);
// what is left to refuse here is image data that does not inflate or unfilter to the image.
// NOTE: no destructuring here: emscripten's JS optimiser (3.1.6) drops the bindings of a
// destructuring declaration, and the code then fails at run time.
//
//   OrbivanePng.decode(bytes)                         -> { width, height, rgba } or null
//   OrbivanePng.encode(pixels, width, height, type, level) -> Uint8Array or null
import { unzlibSync, zlibSync } from 'fflate';

const SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
// Adam7: for each pass, the first column and row and the steps between them.
const PASSES = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

const be32 = (b, i) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
const tag = (b, i) => String.fromCharCode(b[i], b[i + 1], b[i + 2], b[i + 3]);

// The chunks the decoder needs; null when the datastream is cut short or a critical chunk's CRC is
// wrong.
function readChunks(bytes) {
  const out = { ihdr: null, plte: null, trns: null, idat: [] };
  for (let i = 0; i < 8; i++) if (bytes[i] !== SIGNATURE[i]) return null;
  for (let at = 8; at + 12 <= bytes.length;) {
    const len = be32(bytes, at), type = tag(bytes, at + 4), data = bytes.subarray(at + 8, at + 8 + len);
    if (data.length !== len || at + 12 + len > bytes.length) return null;
    const critical = type === 'IHDR' || type === 'PLTE' || type === 'IDAT' || type === 'IEND';
    if (critical && crc32(bytes, at + 4, at + 8 + len) !== be32(bytes, at + 8 + len)) return null;
    if (type === 'IHDR') out.ihdr = data;
    else if (type === 'PLTE') out.plte = data;
    else if (type === 'tRNS') out.trns = data;
    else if (type === 'IDAT') out.idat.push(data);
    else if (type === 'IEND') return out;
    at += 12 + len;
  }
  return null;
}

function inflate(parts) {
  let n = 0;
  for (const p of parts) n += p.length;
  const all = new Uint8Array(n);
  n = 0;
  for (const p of parts) {
    all.set(p, n);
    n += p.length;
  }
  return unzlibSync(all);
}

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filters of one pass's rows (rows x stride bytes after their filter bytes) in place
// into out; false on a filter type that does not exist or data that ends early.
function unfilter(data, at, rows, stride, bpp, out) {
  let prev = new Uint8Array(stride);
  for (let r = 0; r < rows; r++) {
    if (at + 1 + stride > data.length) return false;
    const filter = data[at], line = out.subarray(r * stride, (r + 1) * stride);
    line.set(data.subarray(at + 1, at + 1 + stride));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      switch (filter) {
        case 0: break;
        case 1: line[i] = (line[i] + a) & 255; break;
        case 2: line[i] = (line[i] + b) & 255; break;
        case 3: line[i] = (line[i] + ((a + b) >> 1)) & 255; break;
        case 4: line[i] = (line[i] + paeth(a, b, c)) & 255; break;
        default: return false;
      }
    }
    prev = line;
    at += 1 + stride;
  }
  return at;
}

// Sample s (0-based, across the row) of an unfiltered row at the image's depth.
function sample(row, s, depth) {
  if (depth === 8) return row[s];
  if (depth === 16) return (row[2 * s] << 8) | row[2 * s + 1];
  const perByte = 8 / depth, shift = 8 - depth * (1 + (s % perByte));
  return (row[Math.floor(s / perByte)] >> shift) & ((1 << depth) - 1);
}

// One sample to 8 bits: a 16-bit sample keeps its high byte; greyscale below 8 bits is scaled by
// bit replication (for 1, 2 and 4 bits that is v * 255 / max exactly).
function to8(v, depth) {
  if (depth === 16) return v >>> 8;
  if (depth < 8) return (v * 255) / ((1 << depth) - 1);
  return v;
}

// The pixel at column x of an unfiltered row as RGBA, 8 bits a sample. A colour named by tRNS is
// transparent (compared at the image's depth) and keeps its colour; palette entries past PLTE are
// black, as past tRNS they are opaque.
function pixel(h, row, x, out, o) {
  const c = h.channels, d = h.depth;
  if (h.type === 3) {
    const i = sample(row, x, d), p = h.plte;
    const has = 3 * i + 2 < p.length;
    out[o] = has ? p[3 * i] : 0;
    out[o + 1] = has ? p[3 * i + 1] : 0;
    out[o + 2] = has ? p[3 * i + 2] : 0;
    out[o + 3] = h.trns && i < h.trns.length ? h.trns[i] : 255;
    return;
  }
  const v0 = sample(row, x * c, d);
  if (h.type === 0 || h.type === 4) {
    out[o] = out[o + 1] = out[o + 2] = to8(v0, d);
    out[o + 3] = h.type === 4 ? to8(sample(row, x * c + 1, d), d) : h.trns && v0 === h.key[0] ? 0 : 255;
    return;
  }
  const v1 = sample(row, x * c + 1, d), v2 = sample(row, x * c + 2, d);
  out[o] = to8(v0, d);
  out[o + 1] = to8(v1, d);
  out[o + 2] = to8(v2, d);
  out[o + 3] = h.type === 6 ? to8(sample(row, x * c + 3, d), d)
    : h.trns && v0 === h.key[0] && v1 === h.key[1] && v2 === h.key[2] ? 0 : 255;
}

// The valid bit depths of each colour type.
const DEPTHS = { 0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16] };

// IHDR's fields; null when they name no valid image.
function header(chunks) {
  const b = chunks.ihdr;
  if (b.length !== 13 || !DEPTHS[b[9]] || !DEPTHS[b[9]].includes(b[8]) || b[10] !== 0 || b[11] !== 0 || b[12] > 1) {
    return null;
  }
  const h = { width: be32(b, 0), height: be32(b, 4), depth: b[8], type: b[9], interlaced: b[12] === 1 };
  h.channels = CHANNELS[h.type];
  h.plte = chunks.plte || new Uint8Array(0);
  h.trns = chunks.trns;
  if (h.trns && (h.type === 0 || h.type === 2)) {
    const n = h.type === 0 ? 1 : 3;
    if (h.trns.length < 2 * n) h.trns = null;
    else h.key = Array.from({ length: n }, (_, i) => (h.trns[2 * i] << 8) | h.trns[2 * i + 1]);
  }
  return h;
}

function decode(bytes) {
  try {
    const chunks = readChunks(bytes);
    if (!chunks || !chunks.ihdr || chunks.idat.length === 0) return null;
    const h = header(chunks);
    if (!h || h.width === 0 || h.height === 0 || (h.type === 3 && !chunks.plte)) return null;
    const data = inflate(chunks.idat);
    const bits = h.channels * h.depth, bpp = Math.max(1, bits >> 3);
    const rgba = new Uint8Array(h.width * h.height * 4);
    const passes = h.interlaced ? PASSES : [[0, 0, 1, 1]];
    let at = 0;
    for (const pass of passes) {
      const x0 = pass[0], y0 = pass[1], dx = pass[2], dy = pass[3];
      const cols = Math.ceil((h.width - x0) / dx), rows = Math.ceil((h.height - y0) / dy);
      if (cols <= 0 || rows <= 0) continue;
      const stride = Math.ceil((cols * bits) / 8), lines = new Uint8Array(rows * stride);
      at = unfilter(data, at, rows, stride, bpp, lines);
      if (at === false) return null;
      for (let r = 0; r < rows; r++) {
        const row = lines.subarray(r * stride, (r + 1) * stride), y = y0 + r * dy;
        for (let k = 0; k < cols; k++) pixel(h, row, k, rgba, 4 * (y * h.width + x0 + k * dx));
      }
    }
    return { width: h.width, height: h.height, rgba };
  } catch (e) {
    return null;
  }
}

// ---- encoding ----------------------------------------------------------------------------------

let crcTable = null;
function crc32(bytes, from, to) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let i = 0; i < 256; i++) {
      let c = i;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      crcTable[i] = c >>> 0;
    }
  }
  let c = 0xFFFFFFFF;
  for (let i = from; i < to; i++) c = crcTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out, 4, 8 + data.length));
  return out;
}

// Each row with the filter that leaves the smallest sum of bytes taken as signed (the usual
// heuristic), so the deflate that follows finds more to shorten.
function filterRows(pixels, width, height, bpp) {
  const stride = width * bpp, out = new Uint8Array(height * (stride + 1));
  const trial = new Uint8Array(stride);
  let prev = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const line = pixels.subarray(y * stride, (y + 1) * stride);
    let best = -1, bestCost = Infinity;
    const bestLine = new Uint8Array(stride);
    for (let f = 0; f <= 4; f++) {
      let cost = 0;
      for (let i = 0; i < stride; i++) {
        const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        const p = f === 0 ? 0 : f === 1 ? a : f === 2 ? b : f === 3 ? (a + b) >> 1 : paeth(a, b, c);
        trial[i] = (line[i] - p) & 255;
        cost += trial[i] < 128 ? trial[i] : 256 - trial[i];
      }
      if (cost < bestCost) {
        bestCost = cost;
        best = f;
        bestLine.set(trial);
      }
    }
    out[y * (stride + 1)] = best;
    out.set(bestLine, y * (stride + 1) + 1);
    prev = line;
  }
  return out;
}

// type: 0 greyscale, 2 truecolour, 6 truecolour with alpha; pixels in that layout, 8 bits a sample.
function encode(pixels, width, height, type, level) {
  try {
    const bpp = CHANNELS[type];
    if (!bpp || type === 3 || type === 4 || pixels.length < width * height * bpp) return null;
    const ihdr = new Uint8Array(13);
    const view = new DataView(ihdr.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    ihdr[8] = 8;
    ihdr[9] = type;
    const idat = zlibSync(filterRows(pixels, width, height, bpp), { level: Math.max(0, Math.min(9, level | 0)) });
    const parts = [Uint8Array.from(SIGNATURE), chunk('IHDR', ihdr), chunk('IDAT', idat), chunk('IEND', new Uint8Array(0))];
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  } catch (e) {
    return null;
  }
}

globalThis.OrbivanePng = { decode, encode };
