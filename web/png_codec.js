// The browser build's PNG codec: pngjs (its browser bundle, which carries its own inflate and
// deflate) behind the two calls png_bridge.js makes. Bundled by esbuild into one script that runs
// before the module (emcc --pre-js), in the page and under node alike.
// NOTE: no destructuring here: emscripten's JS optimiser (3.1.6) drops the bindings of a
// destructuring declaration, and the code then fails at run time.
//
//   OrbivanePng.decode(bytes)                         -> { width, height, rgba } or null
//   OrbivanePng.encode(pixels, width, height, type, level) -> Uint8Array or null
import { Buffer } from 'buffer';
import { PNG } from 'pngjs/browser.js';

// One sample to 8 bits: a 16-bit sample keeps its high byte; greyscale below 8 bits is scaled by bit
// replication (for 1, 2 and 4 bits that is v * 255 / max exactly).
function sample8(v, depth) {
  if (depth === 16) return v >>> 8;
  if (depth < 8) return (v * 255) / ((1 << depth) - 1);
  return v;
}

// pngjs hands back RGBA at the image's own depth, with palettes and tRNS applied; palette entries
// are 8-bit already. It blanks pixels of the tRNS colour to 0, 0, 0, 0, where the colour should
// stay under alpha 0: those are exactly the pixels with alpha 0, so the colour is put back.
function toRgba8(png) {
  const width = png.width, height = png.height, depth = png.depth, colorType = png.colorType;
  const data = png.data, transColor = png.transColor;
  const n = width * height * 4;
  const out = new Uint8Array(n);
  const d = colorType === 3 ? 8 : depth;
  for (let i = 0; i < n; i += 4) {
    out[i] = sample8(data[i], d);
    out[i + 1] = sample8(data[i + 1], d);
    out[i + 2] = sample8(data[i + 2], d);
    out[i + 3] = data[i + 3] === 0 ? 0 : sample8(data[i + 3], d);
  }
  if (transColor && colorType !== 3) {
    const c = transColor.length === 1 ? [transColor[0], transColor[0], transColor[0]] : transColor;
    const r = sample8(c[0], d), g = sample8(c[1], d), b = sample8(c[2], d);
    for (let i = 0; i < n; i += 4) {
      if (out[i + 3] === 0) out.set([r, g, b], i);
    }
  }
  return out;
}

function decode(bytes) {
  try {
    const png = PNG.sync.read(Buffer.from(bytes), { skipRescale: true });
    return { width: png.width, height: png.height, rgba: toRgba8(png) };
  } catch (e) {
    return null;
  }
}

// type: 0 greyscale, 2 truecolour, 6 truecolour with alpha; pixels in that layout, 8 bits a sample.
function encode(pixels, width, height, type, level) {
  try {
    const png = { width, height, data: pixels };
    const out = PNG.sync.write(png, {
      colorType: type,
      inputColorType: type,
      inputHasAlpha: type === 6,
      bitDepth: 8,
      deflateLevel: level,
    });
    return new Uint8Array(out.buffer, out.byteOffset, out.length);
  } catch (e) {
    return null;
  }
}

globalThis.OrbivanePng = { decode, encode };
