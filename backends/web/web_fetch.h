// web_fetch: HTTP requests from the page, through the browser's fetch(), for the board client
// (boardlink/client.h). A request runs while the frames go on; the caller asks once a frame
// whether it is done. Browser build only.
//
//   int id = StartFetch("GET", "/api/top?seed=atlas2&n=3", "");
//   std::string body;
//   int status = TakeFetch(id, &body);    // -1 still running; 0 no answer; else the HTTP status
#pragma once

#include <cstddef>
#include <string>

namespace orbivane {

// The longest answer taken; a longer one counts as no answer.
constexpr std::size_t kMaxFetchAnswer = 1 << 20;
// How long a request may run before it is given up.
constexpr int kFetchTimeoutMs = 10000;

// Starts a request of method ("GET" or "POST", a POST's body sent as JSON) for url (relative: the
// page's own origin); its id.
int StartFetch(const char* method, const std::string& url, const std::string& body);
// -1 while the request runs; once it is done, 0 when no answer came (or it was too long) or the
// HTTP status, with the answer's text in *body, and the request is forgotten.
int TakeFetch(int id, std::string* body);

}  // namespace orbivane
