// The desktop's dpi as X programs read it from the server's resources (xrdb's Xft.dpi).
#include <gtest/gtest.h>

#include "backends/sdl/sdl_backend.h"

namespace orbivane {
namespace {

TEST(XftDpi, ReadsTheXftDpiLineOfTheResources) {
  const std::pair<const char*, double> rows[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 120.5", 120.5},                       // no line break at the end, a fraction
      {"  Xft.dpi  :  96  \r\n", 96},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},          // the last one counts
      {"", 0},
      {"Xft.antialias:\t1\n", 0},
      {"Xft.dpix:\t192\n", 0},                          // another resource
      {"*dpi:\t192\n", 0},
      {"Xft.dpi:\thigh\n", 0},
      {"Xft.dpi:\t192dpi\n", 0},
      {"Xft.dpi:\t0\n", 0},
      {"Xft.dpi:\t-96\n", 0},
      {"Xft.dpi:\tnan\n", 0},
      {"Xft.dpi:\t1e999\n", 0},
      {"Xft.dpi\n", 0},
      {"Xft.dpi:", 0},
  };
  for (auto [resources, dpi] : rows) EXPECT_EQ(XftDpi(resources), dpi) << resources;
}

}  // namespace
}  // namespace orbivane
