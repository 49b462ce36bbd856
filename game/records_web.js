// The records' wasm side's calls into SQLite's own WebAssembly build (npm's @sqlite.org/sqlite-wasm, which
// the page loads as sqlite3.mjs and hands over as globalThis.orbivaneSqlite3), linked with
// --js-library. The database lives in the page's local storage (SQLite's kvvfs, "local"), which the
// browser keeps across reloads and restarts; statements run synchronously, inside a frame.
mergeInto(LibraryManager.library, {
  $orbivaneRecords: { db: null, rows: [], error: '', code: 0 },

  // Opens the database; 1, or 0 with the reason for orbivane_records_error.
  orbivane_records_open__deps: ['$orbivaneRecords'],
  orbivane_records_open: function () {
    var r = orbivaneRecords;
    try {
      if (!r.db) r.db = new globalThis.orbivaneSqlite3.oo1.JsStorageDb('local');
      return 1;
    } catch (e) {
      r.error = String((e && e.message) || e);
      r.code = (e && e.resultCode) || 0;
      return 0;
    }
  },

  // Runs sql with the values of the JSON array bind for ?1, ?2...; the number of rows it gave
  // (kept for the readers below), or -1 with the reason and SQLite's result code.
  orbivane_records_exec__deps: ['$orbivaneRecords'],
  orbivane_records_exec: function (sql, bind) {
    var r = orbivaneRecords;
    var rows = [];
    try {
      // A value {"hex": "..."} is a blob, given in hexadecimal.
      var values = JSON.parse(UTF8ToString(bind)).map(function (v) {
        if (v === null || typeof v !== 'object') return v;
        var bytes = new Uint8Array(v.hex.length >> 1);
        for (var i = 0; i < bytes.length; i++) bytes[i] = parseInt(v.hex.substr(2 * i, 2), 16);
        return bytes;
      });
      r.db.exec({ sql: UTF8ToString(sql), bind: values.length ? values : undefined, rowMode: 'array',
                  resultRows: rows });
      r.rows = rows;
      return rows.length;
    } catch (e) {
      r.rows = [];
      r.error = String((e && e.message) || e);
      r.code = (e && e.resultCode) || 0;
      return -1;
    }
  },

  orbivane_records_number__deps: ['$orbivaneRecords'],
  orbivane_records_number: function (row, col) {
    var v = orbivaneRecords.rows[row][col];
    return v === null ? 0 : Number(v);
  },

  // Copies a text value (UTF-8, cut to size - 1 bytes) to out; its whole length in bytes.
  orbivane_records_text__deps: ['$orbivaneRecords'],
  orbivane_records_text: function (row, col, out, size) {
    var v = orbivaneRecords.rows[row][col];
    var text = v === null ? '' : String(v);
    stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
  },

  // Copies a blob value (at most size bytes) to out; its whole length in bytes (0 for NULL).
  orbivane_records_blob__deps: ['$orbivaneRecords'],
  orbivane_records_blob: function (row, col, out, size) {
    var v = orbivaneRecords.rows[row][col];
    if (!(v instanceof Uint8Array)) return 0;
    HEAPU8.set(v.subarray(0, Math.min(size, v.length)), out);
    return v.length;
  },

  // The last failure: its words to out, SQLite's result code returned.
  orbivane_records_error__deps: ['$orbivaneRecords'],
  orbivane_records_error: function (out, size) {
    stringToUTF8(orbivaneRecords.error, out, size);
    return orbivaneRecords.code;
  },

  // Sets a damaged or foreign database aside: its keys move under a prefix naming the time,
  // never over other keys, and the next open starts a new one. 1, or 0 when storage refused.
  orbivane_records_set_aside__deps: ['$orbivaneRecords'],
  orbivane_records_set_aside: function (stamp, out, size) {
    var r = orbivaneRecords;
    try {
      if (r.db) r.db.close();
      r.db = null;
      var from = 'kvvfs-local-', to = 'orbivane-records-corrupt-' + UTF8ToString(stamp);
      var taken = function (prefix) {
        return Object.keys(localStorage).some(function (k) { return k.indexOf(prefix + '-') === 0; });
      };
      for (var n = 2; taken(to); n++) {
        to = 'orbivane-records-corrupt-' + UTF8ToString(stamp) + '-' + n;
      }
      var keys = [];
      for (var i = 0; i < localStorage.length; i++) {
        var k = localStorage.key(i);
        if (k.indexOf(from) === 0) keys.push(k);
      }
      keys.forEach(function (k) {
        localStorage.setItem(to + '-' + k.slice(from.length), localStorage.getItem(k));
        localStorage.removeItem(k);
      });
      stringToUTF8(to, out, size);
      return 1;
    } catch (e) {
      r.error = String((e && e.message) || e);
      return 0;
    }
  },
});
