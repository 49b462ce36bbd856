// galaxy: the playing field of one game. Worlds scattered over a disc, coloured red, green or blue,
// each linked to exactly three neighbours, all reachable from one another; and the rules on it: who
// owns what, what a world costs, the game tick and victory.
// Not here: the view and the mouse (camera.h), the frame loop and the heads-up display (program.h).
//
//   SeedRandom(seed);
//   auto galaxy = std::make_shared<map>();
//   galaxy->generate(36, 1200.0, 240.0, 2048);       // same seed, same galaxy, on every machine
//   galaxy->updategame(you);                          // one tick: income, then captures
//   if (galaxy->allownedby(you)) ...                  // won
//
// Generation draws random numbers in a fixed order (two per candidate position, one for the base
// cost and one for the colour per placed world, one per recolouring step) and orders worlds and
// candidate links as the stable SortList does, so equal seeds give equal galaxies. Its time and
// memory grow about linearly with the number of worlds. Links are shared references in both
// directions; a map breaks those cycles when it is destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/list.h"

namespace orbivane {

class player;

struct rgb {
  int32_t r = 0, g = 0, b = 0;
};

// Disc colours by colour index (red, green, blue), also used for the resource lines of the display.
inline constexpr std::array<rgb, 3> worldcolors{{{220, 20, 30}, {0, 185, 40}, {0, 95, 235}}};
// Owner colours by player colour: owned-world rings and links inside the territory.
inline constexpr std::array<rgb, 1> ownercolors{{{255, 255, 255}}};

// ---- a world -----------------------------------------------------------------------------------
class world {
 public:
  static constexpr int32_t COLR = 0, COLG = 1, COLB = 2;

  double x = 0, y = 0;                     // galaxy units, centre at (0, 0)
  int32_t color = COLR;                    // colour index
  Ref<player> owner;                       // none: nobody's
  std::array<Ref<world>, 3> connected;     // link slots, filled lowest first; none = empty
  int32_t basecost;                        // 30..160 in steps of 10

  // Draws the base cost: creating a world consumes one random number.
  world();
  virtual ~world() = default;

  // By distance from the centre: 1 if this world is farther, -1 if nearer, 0 if equally far.
  virtual int compare(const world& other) const;
  // The price for p: three entries by colour index (only this world's colour non-zero, 0 when all
  // three neighbours are p's), or empty when p owns it or it does not border p's territory.
  std::vector<int32_t> getcost(const Ref<player>& p) const;
};

// ---- a candidate link while linking --------------------------------------------------------------
class connect {
 public:
  world* w = nullptr;   // the candidate neighbour (the map's list keeps it alive while linking)
  double distsq = 0;    // squared distance to it
  // 1 if this candidate is farther than the other, else -1 (never 0).
  int compare(const connect& other) const { return distsq > other.distsq ? 1 : -1; }
};

// ---- the player --------------------------------------------------------------------------------
class player {
 public:
  int32_t color = 0;                         // index into ownercolors
  std::array<int32_t, 3> resource{};         // stock by colour index
  virtual ~player() = default;
};

// ---- the galaxy --------------------------------------------------------------------------------
class map {
 public:
  ObjectList<Ref<world>> worlds;  // ascending distance from the centre once generated

  map();
  map(const map&) = delete;
  map& operator=(const map&) = delete;
  virtual ~map();

  // ---- rules ----
  // One game tick for p, in list order: each owned world pays its owner one unit of its colour,
  // then a world whose neighbours are all p's joins p (captures cascade forward). Returns 0.
  virtual int32_t updategame(const Ref<player>& p);
  // The first world (list order) whose disc, drawn at (x * zoom + ox, y * zoom + oy) with radius r,
  // holds the cursor; none when there is no such world.
  virtual Ref<world> mouseover(double ox, double oy, double zoom, double r) const;
  // The same for a cursor at (cx, cy).
  Ref<world> WorldAt(double ox, double oy, double zoom, double r, double cx, double cy) const;
  // 1 if p owns every world (also for an empty galaxy), else 0.
  virtual int32_t allownedby(const Ref<player>& p) const;
  // Draws links, then discs with owner rings, highlights, with marks a shape on each that tells its
  // colour (marks.h), and (when p is given) price labels.
  virtual int32_t render(double ox, double oy, double zoom, double r, const Ref<world>& over,
                         const Ref<player>& p, bool marks) const;

  // ---- generation ----
  // The steps are virtual and call one another through their virtual calls: generate calls
  // genpositions until it accepts a set, then gencolors; genpositions links its set in passes, each
  // calling genconnections, then allconnected, then (unless accepted) clearconnections. A subclass
  // that overrides a step is called wherever the step is.

  // Tries position sets (genpositions) until one links up; after maxattempts failures tells the
  // user and keeps the last, unlinked attempt. Then evens out the colours (gencolors). Returns 0.
  virtual int32_t generate(int32_t count, double radius, double mindist, int32_t maxattempts);
  // Evens out the colour counts until they differ by at most 2. Returns 0.
  virtual int32_t gencolors();
  // Places count worlds at least mindist apart (257 candidates each, the last one taken anyway)
  // and links them in passes of at most max(2, count / 10): genconnections; when allconnected,
  // done if there are no orphans, else the orphans leave the galaxy; then clearconnections. 1 for
  // an accepted galaxy, else 0 (all slots empty).
  virtual int32_t genpositions(int32_t count, double radius, double mindist);
  // 1 if every world is reachable from the first one (an empty galaxy counts as connected).
  virtual int32_t allconnected() const;
  // Empties every link slot. Returns 0.
  virtual int32_t clearconnections();
  // Fills every empty slot from the nearest worlds with room; returns the worlds that could not
  // fill a slot (once per failed slot).
  virtual ObjectList<Ref<world>> genconnections();

 private:
  struct Linking;                // the candidates of the set genpositions links (galaxy.cpp)
  Linking* linking_ = nullptr;   // while genpositions links its set
  bool throwaway_ = false;       // the set generate asks for next is followed by another if it fails
};

// The purchase on a click: when w has a non-empty price that p can pay in full, p pays it and owns
// w. Anything else changes nothing. Returns 1 when p bought w, else 0.
int32_t purchase(const Ref<world>& w, const Ref<player>& p);

}  // namespace orbivane
