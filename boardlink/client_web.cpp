// The page's board client: the browser's fetch() (backends/web/web_fetch.h), no thread; the
// answers are taken up at Poll.
#include "boardlink/client.h"

#include "backends/web/web_fetch.h"
#include "boardlink/encoding.h"
#include "boardlink/json.h"

namespace orbivane::board {

namespace {

// A query value, percent-encoded.
std::string Escaped(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    if (plain) out += static_cast<char>(c);
    else out += '%', out += kHex[c >> 4], out += kHex[c & 15];
  }
  return out;
}

}  // namespace

BoardClient::BoardClient(std::string url, std::string name, std::function<void(const std::string&)> say)
    : url_(std::move(url)), name_(std::move(name)), say_(std::move(say)) {
  while (url_.ends_with('/')) url_.pop_back();
}

// NOTE: a request still running is left to end by itself; its answer is never taken.
BoardClient::~BoardClient() = default;

void BoardClient::Submit(std::string replay) {
  if (!Named()) return;
  const std::string body = Json().Add("name", name_).Add("replay", Base64Encode(replay)).str();
  fetches_.emplace_back(StartFetch("POST", url_ + "/api/wins", body), true);
}

void BoardClient::AskTop(std::string seed, int n) {
  fetches_.emplace_back(StartFetch("GET", url_ + "/api/top?seed=" + Escaped(seed) + "&n=" + std::to_string(n), ""), false);
}

void BoardClient::Collect() {
  for (std::size_t i = 0; i < fetches_.size();) {
    std::string body;
    const int status = TakeFetch(fetches_[i].first, &body);
    if (status < 0) {
      ++i;
      continue;
    }
    const bool submit = fetches_[i].second;
    fetches_.erase(fetches_.begin() + static_cast<std::ptrdiff_t>(i));
    Answer(submit, status, body, "no answer");
  }
}

int BoardClient::waiting() const { return static_cast<int>(fetches_.size()); }

void BoardClient::Work() {}
void BoardClient::Run(const Job&) {}

}  // namespace orbivane::board
