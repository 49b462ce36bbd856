// The program's icon: a few flat shapes in unit coordinates, sampled 4 x 4 times a pixel.
#include "game/icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/galaxy.h"
#include "game/look.h"

namespace orbivane {

namespace {

struct Point {
  double x, y;
};

// One opaque shape: a disc, a thick segment or a rounded square, in one colour.
struct Shape {
  enum Kind { Disc, Segment, RoundedSquare } kind;
  Point a, b;     // Disc: centre a; Segment: a to b; RoundedSquare: corners a and b
  double radius;  // Disc: radius; Segment: half the width; RoundedSquare: corner radius
  rgb colour;

  bool Covers(Point p) const {
    switch (kind) {
      case Disc:
        return std::hypot(p.x - a.x, p.y - a.y) <= radius;
      case Segment: {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= radius;
      }
      case RoundedSquare: {
        // Distance from the square shrunk by the radius.
        const double qx = std::max({a.x + radius - p.x, p.x - (b.x - radius), 0.0});
        const double qy = std::max({a.y + radius - p.y, p.y - (b.y - radius), 0.0});
        return std::hypot(qx, qy) <= radius;
      }
    }
    return false;
  }
};

constexpr rgb kThinLink{190, 190, 190};

// Back to front; a later shape covers an earlier one.
std::vector<Shape> Scene() {
  const rgb white = ownercolors[0];
  const Point red{0.29, 0.67}, green{0.47, 0.29}, blue{0.72, 0.62}, far{0.80, 0.23};
  std::vector<Shape> s;
  s.push_back({Shape::RoundedSquare, {0.02, 0.02}, {0.98, 0.98}, 0.2, kPanelColour});
  s.push_back({Shape::Segment, green, far, 0.018, kThinLink});
  s.push_back({Shape::Segment, blue, far, 0.018, kThinLink});
  for (auto [p, q] : {std::pair{red, green}, std::pair{green, blue}, std::pair{blue, red}})
    s.push_back({Shape::Segment, p, q, 0.035, white});
  s.push_back({Shape::Disc, far, {}, 0.085, worldcolors[1]});
  for (const Point& p : {red, green, blue}) s.push_back({Shape::Disc, p, {}, 0.145, white});
  int i = 0;
  for (const Point& p : {red, green, blue}) s.push_back({Shape::Disc, p, {}, 0.11, worldcolors[i++]});
  return s;
}

// The topmost shape under p, or nullptr.
const Shape* Top(const std::vector<Shape>& scene, Point p) {
  for (auto it = scene.rbegin(); it != scene.rend(); ++it)
    if (it->Covers(p)) return &*it;
  return nullptr;
}

}  // namespace

Ref<Pixmap> DrawIcon(int32_t size) {
  if (size < 1 || size > kMaxIconSize) return nullptr;
  constexpr int kSamples = 4;  // per axis
  const std::vector<Shape> scene = Scene();
  Ref<Pixmap> icon = CreatePixmap(size, size, PixelFormat::RGBA8888);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{(x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size};
          if (const Shape* s = Top(scene, p)) {
            ++covered;
            r += s->colour.r, g += s->colour.g, b += s->colour.b;
          }
        }
      }
      if (covered == 0) continue;  // a new pixmap is transparent black
      const uint32_t a = static_cast<uint32_t>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
      const auto mean = [covered](int sum) { return static_cast<uint32_t>((sum + covered / 2) / covered); };
      WritePixel(icon, x, y, a << 24 | mean(r) << 16 | mean(g) << 8 | mean(b));
    }
  }
  return icon;
}

}  // namespace orbivane
