// Merging two vertices of one contour pinches a domain in two: its holes, its inactive edges and its
// faces are shared out between the two new domains.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
VyrQelTopDomain* OnlyActiveDomain(VyrQelTopManager& manager)
{
  VyrQelTopDomain* found = nullptr;
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    if (object->IsActive())
    {
      if (found)
        return nullptr;
      found = static_cast<VyrQelTopDomain*>(object);
    }
  return found;
}

// A vertex in the middle of the active edge between the two points.
VyrQelTopVertex* CutInTheMiddle(VyrTestBuiltTopology& built, double ax, double ay, double bx, double by)
{
  VyrQelTopEdge* edge = ActiveEdgeBetween(built.Manager(), ax, ay, bx, by);
  if (!edge)
    return nullptr;
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  if (FAILED(built.modifier->CutEdgeNew(edge, 0.5 * edge->GetLengthOnTess(), vertex, first, second, kind)))
    return nullptr;
  return vertex;
}

// The merge of the two vertices through the operator, in the only active domain; the two new
// domains, the one holding `side` first; `first` tells whether that one is the operator's first.
bool Pinch(VyrTestBuiltTopology& built, VyrQelTopVertex* mother, VyrQelTopVertex* father, VyrQelTopVertex* side,
           std::array<VyrQelTopDomain*, 2>& halves, bool* first = nullptr)
{
  VyrQelTopDomain* domain = OnlyActiveDomain(built.Manager());
  if (!domain || !mother || !father || !side)
    return false;
  VyrHandle<VyrQelTopOperMergeVertex> merge;
  merge.Attach(new VyrQelTopOperMergeVertex());
  merge->SetTopology(&built.topology);
  merge->SetOperands(mother, father, domain, nullptr, nullptr, VyrQelTopOperMergeVertex::Equal, 0);
  if (FAILED(merge->Execute()) || !merge->GetMergeVertex() || domain->IsActive())
    return false;
  halves = {merge->GetFirstNewDomain(), merge->GetSecondNewDomain()};
  if (!halves[0] || !halves[1] || halves[0] == halves[1])
    return false;
  VyrQelListOfTopologicalObject vertices;
  halves[1]->GetVertices(vertices);
  const bool swapped = vertices.Locate(side) >= 1;
  if (swapped)
    std::swap(halves[0], halves[1]);
  if (first)
    *first = !swapped;
  return true;
}

// The x of the first point of each hole of the domain (its contours after the outer one).
std::vector<double> HolesAt(VyrQelTopDomain* domain)
{
  std::vector<double> xs;
  for (int i = 1; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopologicalObject* parent = domain->GetParentAt(i);
    if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::DomainContour)
      continue;
    VyrQelTopEdge* edge = static_cast<VyrQelTopDomainContour*>(parent)->GetEdgeAt(0);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    double xyz[3] = {0.0, 0.0, 0.0};
    if (curve)
      curve->GetCoordinatesAt(0, xyz);
    xs.push_back(xyz[0]);
  }
  return xs;
}
}  // namespace

// A square 40 x 40 with four holes, pinched between the middles of its bottom and top sides: each
// half takes the two holes nearer to its own sides, and both halves keep the one face.
TEST(MergeVertexDistribution, EachHalfOfAPinchedPlateTakesTheHolesBesideIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHoleGrid(2, 20.0, 6.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  ASSERT_NE(OnlyActiveDomain(manager), nullptr);
  ASSERT_EQ(HolesAt(OnlyActiveDomain(manager)).size(), 4u);
  VyrQelTopologicalObject* face = OnlyActiveDomain(manager)->GetFaces().GetAt(0);
  VyrQelTopVertex* bottom = CutInTheMiddle(plate, 0.0, 0.0, 40.0, 0.0);
  VyrQelTopVertex* top = CutInTheMiddle(plate, 0.0, 40.0, 40.0, 40.0);

  std::array<VyrQelTopDomain*, 2> halves{};
  ASSERT_TRUE(Pinch(plate, bottom, top, VertexAt(manager, 0.0, 0.0), halves));
  ExpectTopologySound(manager);
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k == 0 ? "left half" : "right half");
    const std::vector<double> holes = HolesAt(halves[k]);
    ASSERT_EQ(holes.size(), 2u);
    for (double x : holes)
      EXPECT_NEAR(x, k == 0 ? 10.0 : 30.0, 3.0 + 1e-6);
    EXPECT_EQ(halves[k]->GetFaces().Size(), 1);
    EXPECT_GE(halves[k]->GetFaces().Locate(face), 1);
  }
}

// A sheet of three faces whose two inner edges are made inactive, pinched across its middle face:
// each inactive edge, a contour of its own whose two ends lie on one half's outer contour, goes
// with that half.
TEST(MergeVertexDistribution, AnInactiveEdgeGoesWithTheHalfThatHoldsBothItsEnds)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  sheet.base.topology.SetAlgorithms(&sheet.algorithms);
  VyrQelTopManager& manager = sheet.Manager();
  std::array<VyrQelTopEdge*, 2> inner = {ActiveEdgeBetween(manager, 20.0, 0.0, 20.0, 30.0),
                                         ActiveEdgeBetween(manager, 40.0, 0.0, 40.0, 30.0)};
  for (VyrQelTopEdge* edge : inner)
  {
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
    ASSERT_NE(edge->IsMonoContour(), nullptr);
  }
  ASSERT_NE(OnlyActiveDomain(manager), nullptr);
  VyrQelTopVertex* bottom = CutInTheMiddle(sheet, 20.0, 0.0, 40.0, 0.0);
  VyrQelTopVertex* top = CutInTheMiddle(sheet, 20.0, 30.0, 40.0, 30.0);

  std::array<VyrQelTopDomain*, 2> halves{};
  ASSERT_TRUE(Pinch(sheet, bottom, top, VertexAt(manager, 0.0, 0.0), halves));
  ExpectTopologySound(manager);
  for (int k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k == 0 ? "left half" : "right half");
    VyrQelTopDomainContour* own = inner[k]->IsMonoContour();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetDomain(), halves[k]);
    EXPECT_EQ(halves[k]->GetFaces().Size(), 3);
  }
}


// Pinched along an inactive edge itself, the edge's ends lie on both halves' outer contours, and its
// middle lies as far from a corner of the one as from a corner of the other: on that tie the second
// new domain takes it. The other inactive edge goes with the half that holds both its ends.
TEST(MergeVertexDistribution, AnInactiveEdgeAlongThePinchGoesWithTheSecondNewDomainOnATie)
{
  VyrTestBuiltTopology sheet(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  sheet.base.topology.SetAlgorithms(&sheet.algorithms);
  VyrQelTopManager& manager = sheet.Manager();
  std::array<VyrQelTopEdge*, 2> inner = {ActiveEdgeBetween(manager, 20.0, 0.0, 20.0, 30.0),
                                         ActiveEdgeBetween(manager, 40.0, 0.0, 40.0, 30.0)};
  for (VyrQelTopEdge* edge : inner)
  {
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(sheet.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  std::array<VyrQelTopDomain*, 2> halves{};
  bool leftIsFirst = false;
  ASSERT_TRUE(Pinch(sheet, VertexAt(manager, 20.0, 0.0), VertexAt(manager, 20.0, 30.0), VertexAt(manager, 0.0, 0.0),
                    halves, &leftIsFirst));
  ExpectTopologySound(manager);
  ASSERT_TRUE(inner[0]->IsMonoContour() && inner[1]->IsMonoContour());
  EXPECT_EQ(inner[0]->IsMonoContour()->GetDomain(), leftIsFirst ? halves[1] : halves[0]);
  EXPECT_EQ(inner[1]->IsMonoContour()->GetDomain(), halves[1]);
}
