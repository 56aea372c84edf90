// Paths between the corners of a one-face plate.

#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace
{
// The contour vertex at (x, y), or null.
VyrQelTopVertex* VertexAt(VyrQelTopDomainContour* contour, double x, double y)
{
  for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    if (!edge)
      continue;
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    edge->GetCurrentVertices(from, to);
    for (VyrQelTopVertex* candidate : {from, to})
    {
      double p[3] = {0.0, 0.0, 0.0};
      if (!candidate)
        continue;
      candidate->GetCoor(p);
      if (std::hypot(p[0] - x, p[1] - y) < 1e-6)
        return candidate;
    }
  }
  return nullptr;
}

struct Pair
{
  const char* name;
  double x0, y0, x1, y1;
};

// The path between each pair of corners of the 60 x 30 plate, with and without the fallbacks, is
// as long as the straight line between them.
void ExpectStraightPaths(const Pair* begin, const Pair* end)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  for (const Pair* pair = begin; pair != end; ++pair)
  {
    SCOPED_TRACE(pair->name);
    VyrQelTopVertex* from = VertexAt(contour, pair->x0, pair->y0);
    VyrQelTopVertex* to = VertexAt(contour, pair->x1, pair->y1);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    for (int fallback : {0, 1})
    {
      SCOPED_TRACE(fallback);
      VyrQelTessCurve* path = domain->ComputePath(from, to, nullptr, 0, fallback);
      EXPECT_NE(path, nullptr);
      if (!path)
        continue;
      EXPECT_NEAR(path->GetLength(-1), std::hypot(pair->x1 - pair->x0, pair->y1 - pair->y0), 1e-3);
      path->Release();
    }
  }
}
}  // namespace

TEST(PlatePath, TheTopTheSidesAndTheDiagonalsHaveStraightPaths)
{
  const Pair pairs[] = {
      {"top", 0.0, 30.0, 60.0, 30.0},     {"top back", 60.0, 30.0, 0.0, 30.0},
      {"left", 0.0, 0.0, 0.0, 30.0},      {"right", 60.0, 0.0, 60.0, 30.0},
      {"diagonal", 0.0, 0.0, 60.0, 30.0}, {"other diagonal", 60.0, 0.0, 0.0, 30.0},
  };
  ExpectStraightPaths(std::begin(pairs), std::end(pairs));
}

// The walk along the bottom side runs from node to node on the free side. On the last side the end
// lies exactly at its far node, so the end comes before the border while the way runs along that
// free side: the walk steps to the end there, rather than crossing the side and turning back round
// the node it stands at, either way round.
TEST(PlatePath, TheBottomSideHasAStraightPath)
{
  const Pair pairs[] = {{"bottom", 0.0, 0.0, 60.0, 0.0}, {"bottom back", 60.0, 0.0, 0.0, 0.0}};
  ExpectStraightPaths(std::begin(pairs), std::end(pairs));
}
