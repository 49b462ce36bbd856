// What the board's answers say, and what the client makes of them: the same in the desktop's
// client (client.cpp) and the page's (client_web.cpp).
#include <algorithm>
#include <utility>

#include "boardlink/client.h"
#include "boardlink/json.h"
#include "boardlink/names.h"

namespace orbivane::board {

namespace {

// A missing field and one of another type both read as 0, so a caller that must tell them apart
// looks the field up itself, as ReadTop does.
int64_t IntOf(const JsonObject& o, const char* name) {
  const auto it = o.find(name);
  return it != o.end() && std::holds_alternative<int64_t>(it->second) ? std::get<int64_t>(it->second) : 0;
}

// A template because the answer's top level (JsonObject) and its entries (JsonRecord) are
// different map types.
template <typename Map>
std::string TextOf(const Map& o, const char* name) {
  const auto it = o.find(name);
  return it != o.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : "";
}

// The board's own reason in an error answer, else the status.
std::string Reason(int status, const std::string& body) {
  std::string why;
  // A body that does not parse, such as a proxy's HTML page, or one without an error text falls
  // through to the bare status, "status 502".
  if (const auto o = ParseAnswer(body, &why); o && !TextOf(*o, "error").empty()) return TextOf(*o, "error");
  return "status " + std::to_string(status);
}

std::optional<Standing> ReadStanding(const std::string& body) {
  std::string why;
  const auto o = ParseAnswer(body, &why);
  // Only the seed is required; a missing number becomes 0 and a missing today false.
  if (!o || TextOf(*o, "seed").empty()) return std::nullopt;
  const auto today = o->find("today");
  return Standing{TextOf(*o, "seed"), static_cast<int32_t>(IntOf(*o, "ms")), IntOf(*o, "rank"), IntOf(*o, "players"),
                  today != o->end() && std::holds_alternative<bool>(today->second) && std::get<bool>(today->second)};
}

std::optional<Top> ReadTop(const std::string& body) {
  std::string why;
  const auto o = ParseAnswer(body, &why);
  // With no parsed object the iterator is only a placeholder; the test below checks o first, so it
  // is never compared or read.
  const auto entries = o ? o->find("entries") : JsonObject::const_iterator();
  if (!o || entries == o->end() || !std::holds_alternative<std::vector<JsonRecord>>(entries->second))
    return std::nullopt;
  Top top{TextOf(*o, "seed"), IntOf(*o, "players"), {}};
  for (const JsonRecord& e : std::get<std::vector<JsonRecord>>(entries->second)) {
    const auto rank = e.find("rank"), ms = e.find("ms");
    // One entry without an integer rank or time rejects the whole list, so a partial board is
    // never shown. A missing name is let through as empty text.
    if (rank == e.end() || ms == e.end() || !std::holds_alternative<int64_t>(rank->second) ||
        !std::holds_alternative<int64_t>(ms->second))
      return std::nullopt;
    top.lines.push_back({std::get<int64_t>(rank->second), TextOf(e, "name"), static_cast<int32_t>(std::get<int64_t>(ms->second))});
  }
  return top;
}

}  // namespace

std::string Ordinal(int64_t n) {
  const int64_t tens = n % 100, ones = n % 10;
  // The last two digits are tested first: 112 gives 12 and so "th", while 21 falls through to its
  // last digit, 1, and gets "st".
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string RankText(const Standing& s) {
  return Ordinal(s.rank) + " of " + std::to_string(s.players) + (s.today ? " today" : " on this galaxy");
}

void BoardClient::Poll() {
  // Runs before the lock, since on the page it calls Answer, which takes mutex_ itself.
  Collect();
  std::lock_guard lock(mutex_);
  // standing() and top() hand out references without locking, so standing_ and top_ change only
  // here, in the caller's own thread. Without news the earlier value stays.
  if (newstanding_) standing_ = std::exchange(newstanding_, std::nullopt);
  if (newtop_) top_ = std::exchange(newtop_, std::nullopt);
}

// Says a problem of one kind once for the client's life.
void BoardClient::Problem(const std::string& kind, const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    // Updated before the check for repeats, so the state follows each problem even when its
    // message was said long ago.
    answering_ = kind != "down";
    if (std::find(said_.begin(), said_.end(), kind) != said_.end()) return;
    said_.push_back(kind);
  }
  // Called with mutex_ released, so a callback that asks waiting() does not deadlock.
  if (say_) say_(line + "\n");
}

bool BoardClient::Named() {
  if (const std::string why = CheckName(name_); !why.empty()) {
    Problem("name", "orbivane: no name for the board (" + why + "; --name NAME gives one); wins are not sent");
    return false;
  }
  return true;
}

void BoardClient::Answer(bool submit, int status, const std::string& body, const std::string& failure) {
  const std::string where = url_.empty() ? "this page's origin" : url_;
  if (status <= 0) return Problem("down", "orbivane: the board at " + where + " does not answer (" + failure + "); playing on");
  // A success whose body cannot be read does not return here; it leaves the chain and is reported
  // at the end as garbled, as is a status no branch covers, such as 302.
  if (submit && (status == 200 || status == 201)) {
    if (auto s = ReadStanding(body)) {
      std::lock_guard lock(mutex_);
      newstanding_ = std::move(s), answering_ = true;
      return;
    }
  } else if (!submit && status == 200) {
    if (auto t = ReadTop(body)) {
      std::lock_guard lock(mutex_);
      newtop_ = std::move(t), answering_ = true;
      return;
    }
  } else if (submit && status >= 400 && status < 500) {
    // The status is part of the kind, so a 409 and a later 422 are each said once, but a second
    // 422 stays silent.
    return Problem("refused " + std::to_string(status), "orbivane: the board refused the win: " + Reason(status, body));
  } else if (status >= 400 && status < 500) {
    // A lookup refused with a 4xx is taken to mean that no board lives at this address, so it
    // counts as down, unlike a refused win.
    return Problem("down", "orbivane: there is no board at " + where + " (" + Reason(status, body) + ")");
  } else if (status >= 500) {
    return Problem("down", "orbivane: the board at " + where + " is not working (" + Reason(status, body) + "); playing on");
  }
  Problem("garbled", "orbivane: the board at " + where + " gave an answer the game cannot read");
}

}  // namespace orbivane::board
