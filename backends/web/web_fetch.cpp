/*
 * Runs HTTP requests through the browser's fetch() without blocking a frame. StartFetch gets an id
 * from a counter and leaves a null entry under it in a table on Module; the promise callbacks
 * later replace that null with a status and text. TakeFetch polls the entry, copies the text into
 * C++ memory and deletes it. Once a result has been handed over, the same id reads as still
 * running again, so callers must stop asking.
 */
#include "backends/web/web_fetch.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, orbivane_fetch_start, (const char* method, const char* url, const char* body, int timeout), {
  var f = Module.orbivaneFetches || (Module.orbivaneFetches = { next: 1, done: {} });
  var id = f.next++;
  var init = { method: UTF8ToString(method), headers: {}, credentials: "same-origin" };
  if (init.method === "POST") {
    // Only a POST carries the body, since fetch() rejects a GET that has one.
    init.body = UTF8ToString(body);
    init.headers["Content-Type"] = "application/json";
  }
  var controller = typeof AbortController === "function" ? new AbortController() : null;
  if (controller) {
    init.signal = controller.signal;
    // Aborting rejects the promise, so a timeout ends in the catch below as status 0.
    setTimeout(function () { controller.abort(); }, timeout);
  }
  f.done[id] = null;
  fetch(UTF8ToString(url), init)
    .then(function (r) { return r.text().then(function (t) { f.done[id] = { status: r.status, text: t }; }); })
    .catch(function () { f.done[id] = { status: 0, text: String() }; });
  return id;
});

// -1 while running, else the status; the answer's length in UTF-8 bytes through *length.
EM_JS(int, orbivane_fetch_status, (int id, int* length), {
  var d = Module.orbivaneFetches && Module.orbivaneFetches.done[id];
  if (!d) return -1;
  HEAP32[length >> 2] = lengthBytesUTF8(d.text);
  return d.status;
});

EM_JS(void, orbivane_fetch_take, (int id, char* out, int capacity), {
  var d = Module.orbivaneFetches.done[id];
  if (capacity > 0) stringToUTF8(d.text, out, capacity);
  delete Module.orbivaneFetches.done[id];
});
// clang-format on

namespace orbivane {

int StartFetch(const char* method, const std::string& url, const std::string& body) {
  return orbivane_fetch_start(method, url.c_str(), body.c_str(), kFetchTimeoutMs);
}

int TakeFetch(int id, std::string* body) {
  int length = 0;
  const int status = orbivane_fetch_status(id, &length);
  if (status < 0) return -1;
  body->clear();
  // An oversized answer is dropped uncopied: capacity 0 only deletes the entry.
  if (length < 0 || static_cast<std::size_t>(length) > kMaxFetchAnswer) {
    orbivane_fetch_take(id, nullptr, 0);
    return 0;
  }
  // One byte extra for the terminating NUL that stringToUTF8 writes; the resize below cuts it off.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  orbivane_fetch_take(id, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  *body = std::move(text);
  return status;
}

}  // namespace orbivane
