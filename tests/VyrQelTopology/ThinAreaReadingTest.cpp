// Single steps of the thin-area walk and edits on a 100 x 2 strip, each checked against positions
// worked out from the strip's geometry.
#include "BuiltTopology.h"
#include "SheetAlongX.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrTestBodies.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
constexpr double kLength = 100.0;
constexpr double kStripWidth = 2.0;
constexpr double kWidth = 6.0;
constexpr double kReference = kWidth / 2.5;

class ReadingManager : public VyrQelTopAreaManager
{
public:
  ReadingManager(VyrQelTopManagerAlgorithms* algorithms, double width, double reference)
      : VyrQelTopAreaManager(algorithms), _reference(reference)
  {
    _WidthLimit = width;
  }
  double GetReferenceSize() const override { return _reference; }
  unsigned char IsAreaBad(VyrQelTopArea*) override { return 0; }

private:
  double _reference;
};

struct Strip
{
  Strip()
      : built(VyrTestBodies::Strip(kLength, kStripWidth), kReference),
        manager(&built.algorithms, kWidth, kReference)
  {
    ready = built.built == S_OK && manager.Initialize(nullptr) == S_OK;
    if (ready)
    {
      lower = UseOf(EdgeAlongX(built.Manager(), 0.0));
      upper = UseOf(EdgeAlongX(built.Manager(), kStripWidth));
      ready = lower && upper;
    }
  }
  VyrTestBuiltTopology built;
  ReadingManager manager;
  VyrQelTopEdgeUse* lower = nullptr;
  VyrQelTopEdgeUse* upper = nullptr;
  bool ready = false;
};
}  // namespace

// Two steps along one use that cross: side 2's step is snapped onto side 1's end, and when that
// end lies beyond where side 2 stood, side 2 starts there too and side 1 keeps its step.
TEST(ThinAreaReading, CrossingStepsOnOneUseMoveSide2OntoTheEndOfSide1)
{
  Strip strip;
  ASSERT_TRUE(strip.ready);
  auto cur1 = AtX(strip.lower, 10.0);
  auto next1 = AtX(strip.lower, 40.0);
  auto cur2 = AtX(strip.lower, 30.0);
  auto next2 = AtX(strip.lower, 20.0);
  const int dir = cur1->GetDistance(next1.get()) > 0.0 ? 1 : -1;
  const int property = strip.manager.GetGeometryProperty(*cur1, *next1, *cur2, *next2, dir, 0.0);
  EXPECT_TRUE(property & 4);
  EXPECT_NEAR(X(next1.get()), 40.0, 1e-9);
  EXPECT_NEAR(X(next2.get()), 40.0, 1e-9);
  EXPECT_NEAR(X(cur2.get()), 40.0, 1e-9);
  EXPECT_NEAR(X(cur1.get()), 10.0, 1e-9);
}
