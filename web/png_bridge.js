// The wasm side's calls into the PNG codec (OrbivanePng, from png_codec.js), linked with
// --js-library. Bytes are copied in and out of the module's memory; pointers are unsigned.
mergeInto(LibraryManager.library, {
  // Decodes len bytes at src (one whole datastream) into width x height RGBA at dst.
  // 1 on success; 0 when the codec refuses the data or its size is not the one expected.
  orbivane_png_decode: function (src, len, dst, width, height) {
    src >>>= 0;
    dst >>>= 0;
    var png = OrbivanePng.decode(HEAPU8.slice(src, src + (len >>> 0)));
    if (!png || png.width !== width || png.height !== height) return 0;
    HEAPU8.set(png.rgba, dst);
    return 1;
  },

  // Encodes width x height pixels at src (type 0 grey, 2 RGB, 6 RGBA) at zlib level; keeps the
  // datastream for orbivane_png_take and returns its length, or -1 when the codec fails.
  orbivane_png_encode: function (src, width, height, type, level) {
    src >>>= 0;
    var channels = type === 6 ? 4 : type === 2 ? 3 : 1;
    var pixels = HEAPU8.slice(src, src + width * height * channels);
    OrbivanePng.encoded = OrbivanePng.encode(pixels, width, height, type, level);
    return OrbivanePng.encoded ? OrbivanePng.encoded.length : -1;
  },

  // Copies the datastream kept by orbivane_png_encode to dst and forgets it.
  orbivane_png_take: function (dst) {
    HEAPU8.set(OrbivanePng.encoded, dst >>> 0);
    OrbivanePng.encoded = null;
  },
});
