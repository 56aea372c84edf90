// The side of a domain contour on which a point lies, told by a path on the support: a point on
// the contour's own side is inside its domain, a point across the edge is outside, and the domain
// found next to the edge is the one whose face the point lies on.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The active edge that two faces of a plate share.
VyrQelTopEdge* SharedEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      return edge;
  return nullptr;
}

VyrQel2DPointOnSupport Located(VyrQelTopManager& manager, double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  VyrQel2DPointOnSupport point(manager.GetTessSupport(), xyz);
  point.LocateOnSupport(nullptr, 0);
  return point;
}
}  // namespace

TEST(PointSideOfContour, APointIsInsideOnItsOwnSideOfTheEdgeAndOutsideAcrossIt)
{
  // Two squares of 30 side by side; the edge x = 30 between them, seen from each of its two uses.
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* edge = SharedEdge(manager);
  ASSERT_NE(edge, nullptr);
  const double middle = 0.5 * edge->GetLengthOnTess();
  VyrQelTopEdgeUse* uses[2] = {edge->GetFirstUse(), edge->GetFirstUse()->GetNextRadial()};
  ASSERT_NE(uses[1], nullptr);
  ASSERT_NE(uses[0]->GetContour()->GetDomain(), uses[1]->GetContour()->GetDomain());

  struct Case
  {
    const char* name;
    double x;
    double y;
  };
  const Case cases[] = {{"left square, middle", 15.0, 15.0},
                        {"right square, middle", 45.0, 15.0},
                        {"left square, 1 from the edge", 29.0, 15.0},
                        {"right square, 1 from the edge", 31.0, 15.0},
                        {"left square, aslant", 27.0, 10.0},
                        {"right square, aslant", 33.0, 20.0}};
  for (VyrQelTopEdgeUse* use : uses)
  {
    VyrQelTopDomain* own = use->GetContour()->GetDomain();
    ASSERT_EQ(own->GetNumberOfFaces(1), 1);
    VyrQelTopFace* ownFace = own->GetIemeFace(0);
    int ownSide = 0;
    for (const Case& c : cases)
    {
      SCOPED_TRACE(testing::Message() << c.name << ", seen from domain " << own->GetTag());
      VyrQel2DPointOnSupport point = Located(manager, c.x, c.y);
      ASSERT_NE(point.GetTessTriangle(), nullptr);
      const bool onOwnSide = point.GetOwner() == ownFace;
      ownSide += onOwnSide ? 1 : 0;
      int inside = 0;
      ASSERT_EQ(VyrQelTopOperActivateEdge::IsPointInside(use, middle, &point, use, middle, inside), S_OK);
      EXPECT_EQ(inside, onOwnSide ? 1 : -1);

      // Just off the edge towards the point, the domain found is the one of the point's face.
      VyrQelTopDomain* local = nullptr;
      EXPECT_EQ(VyrQelTopOperActivateEdge::GetLocalDomain(edge, middle, nullptr, &point, use, middle, local), S_OK);
      EXPECT_EQ(local, onOwnSide ? own : (own == uses[0]->GetContour()->GetDomain()
                                              ? uses[1]->GetContour()->GetDomain()
                                              : uses[0]->GetContour()->GetDomain()));
    }
    EXPECT_EQ(ownSide, 3) << "three of the points lie in each square";
  }
  ExpectTopologySound(manager);
}

// The verdict holds only while the path to the point stays in the domain: a point beyond the
// domain's far edge gives no side, and neither does a point straight along the edge, where the
// path's start says nothing of the side.
TEST(PointSideOfContour, APathThatLeavesTheDomainOrRunsAlongTheEdgeGivesNoSide)
{
  // Three strips of 30; the edge x = 30 seen from the middle strip [30, 60].
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* edge = nullptr;
  for (VyrQelTopEdge* candidate = manager.GetFirstEdge(); candidate && !edge;
       candidate = static_cast<VyrQelTopEdge*>(candidate->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    candidate->GetCurrentVertices(start, end);
    double a[3];
    double b[3];
    if (!candidate->IsActive() || candidate->GetNumberOfEdgeUse() != 2 || !start || !end)
      continue;
    start->GetCoor(a);
    end->GetCoor(b);
    if (std::abs(a[0] - 30.0) < 1e-6 && std::abs(b[0] - 30.0) < 1e-6)
      edge = candidate;
  }
  ASSERT_NE(edge, nullptr);
  const double middle = 0.5 * edge->GetLengthOnTess();
  VyrQelTopEdgeUse* use = nullptr;
  for (VyrQelTopEdgeUse* candidate = edge->GetFirstUse(); candidate && !use; candidate = candidate->GetNextRadial())
  {
    VyrQelTopDomain* domain = candidate->GetContour()->GetDomain();
    VyrQel2DPointOnSupport inMiddle = Located(manager, 45.0, 15.0);
    if (domain && domain->GetNumberOfFaces(1) == 1 && inMiddle.GetOwner() == domain->GetIemeFace(0))
      use = candidate;
  }
  ASSERT_NE(use, nullptr);

  const struct
  {
    const char* name;
    double x;
    double y;
    HRESULT result;
    int inside;
  } cases[] = {
      {"inside the middle strip", 45.0, 15.0, S_OK, 1},
      {"beyond the strip's far edge", 75.0, 15.0, S_OK, 0},
      {"straight along the edge", 30.0, 27.0, S_FALSE, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQel2DPointOnSupport point = Located(manager, c.x, c.y);
    ASSERT_NE(point.GetTessTriangle(), nullptr);
    int inside = 7;
    EXPECT_EQ(VyrQelTopOperActivateEdge::IsPointInside(use, middle, &point, use, middle, inside), c.result);
    EXPECT_EQ(inside, c.inside);
  }
  ExpectTopologySound(manager);
}
