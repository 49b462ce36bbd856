// Conquest rules: prices, the game tick, victory and the purchase.
#include "game/galaxy.h"

namespace orbivane {

// Empty means p cannot take this world, owning it already or holding no neighbour; three zeros
// mean it is free.
std::vector<int32_t> world::getcost(const Ref<player>& p) const {
  if (owner == p) return {};
  int n = 0;
  for (auto& s : connected) {
    if (s && s->owner == p) ++n;
  }
  if (n == 0) return {};
  std::vector<int32_t> cost(3, 0);
  // With color 1 and basecost 5, two owned neighbours give {0, 5, 0} and three give {0, 0, 0}.
  cost[color] = n == 3 ? 0 : basecost;
  return cost;
}

int32_t map::updategame(const Ref<player>& p) {
  for (auto& w : worlds) {
    if (w->owner) w->owner->resource[w->color] += 1;
    std::vector<int32_t> cost = w->getcost(p);
    // The new owner counts at once for worlds later in this loop, so captures can chain within one
    // tick.
    if (!cost.empty() && cost[0] == 0 && cost[1] == 0 && cost[2] == 0) w->owner = p;
  }
  return 0;
}

int32_t map::allownedby(const Ref<player>& p) const {
  for (auto& w : worlds) {
    if (w->owner != p) return 0;
  }
  return 1;
}

int32_t purchase(const Ref<world>& w, const Ref<player>& p) {
  if (!w || !p) return 0;
  std::vector<int32_t> cost = w->getcost(p);
  if (cost.empty()) return 0;
  // All three are checked before any is deducted, so a refusal costs nothing.
  for (int i = 0; i < 3; ++i) {
    if (p->resource[i] < cost[i]) return 0;
  }
  for (int i = 0; i < 3; ++i) p->resource[i] -= cost[i];
  w->owner = p;
  return 1;
}

}  // namespace orbivane
