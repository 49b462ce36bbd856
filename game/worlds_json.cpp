/*
 * Works in two passes over the world list: the first numbers the worlds, the second prints them
 * and turns neighbour pointers into those numbers.
 */
#include "game/worlds_json.h"

#include <cstdio>
#include <unordered_map>

namespace orbivane {

namespace {
// 17 significant digits: enough to read back the same double on every C library.
std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
}  // namespace

std::string WorldsJson(const map& m) {
  std::unordered_map<const world*, int> index;
  // The size is read before the insertion, so the first world gets 0.
  for (const Ref<world>& w : m.worlds) index.emplace(w.get(), static_cast<int>(index.size()));
  std::string out = "{\"worlds\":[";
  bool first = true;
  for (const Ref<world>& w : m.worlds) {
    out += first ? "" : ",";
    first = false;
    out += "{\"x\":" + Number(w->x) + ",\"y\":" + Number(w->y) + ",\"color\":" + std::to_string(w->color) +
           ",\"links\":[";
    for (std::size_t s = 0; s < w->connected.size(); ++s) {
      // A neighbour that is not in this map's list prints as -1, like an empty slot.
      const auto it = w->connected[s] ? index.find(w->connected[s].get()) : index.end();
      out += (s ? "," : "") + std::to_string(it == index.end() ? -1 : it->second);
    }
    out += "]}";
  }
  return out + "]}";
}

}  // namespace orbivane
