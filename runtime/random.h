// random: the one seeded generator of the program (MINSTD, multiplier 48271, Schrage's step).
// Equal seeds give equal sequences on every machine; galaxies depend on it.
//
//   SeedRandom(1234);
//   double angle = RandomRange(1.0, 0.0) * 360.0;   // in [0, 360)
//   int32_t cost = RandomInt(3, 16) * 10;
// Threads: the generator is one for the process: draw and seed from one thread only (a galaxy
// depends on the order of the draws).
#pragma once

#include <cstdint>

namespace orbivane {

// Seeds the generator: s = seed & 0x7FFFFFFF; 0 and 0x7FFFFFFF become 4660.
void SeedRandom(int32_t seed);
// The current state s (1 .. 2147483646); 4660 before any seeding.
int32_t RandomSeed();
// One step; (s & 0x0FFFFFF0) / 2^28, in [0, 1).
float RandomFloat();
// Two steps; an exact double in [0, 1).
double RandomDouble();
// A value between the bounds, given in either order: RandomRange(x, 0.0) lies in [0, x).
double RandomRange(double a, double b);
// An integer between the bounds, both included, given in either order.
int32_t RandomInt(int32_t a, int32_t b);

}  // namespace orbivane
