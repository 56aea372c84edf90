// The base of the simplification operators: its sizes, its cut within an edge's length, the
// laying of an edge between two vertices through an existing inactive edge, and the activations that
// give back what an inactivation joined, on a plate of two faces.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSimplificationOperator.h"
#include "VyrQelTopVertex.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
// The base with nothing of its own to do.
class PlainOperator : public VyrQelTopSimplificationOperator
{
public:
  HRESULT Reset(VyrQelTopologicalObject*, VyrQelListOfTopologicalObject* impacted) override
  {
    _Impacted = impacted;
    return S_OK;
  }
  HRESULT GetMetric(VyrQelTopologicalObject*, double& metric) override
  {
    metric = 0.0;
    return S_OK;
  }
  HRESULT Execute() override { return S_OK; }
  VyrQelTopologicalObject* GetCurrentObject() const override { return nullptr; }

  double MinSize() const { return _MinSize; }
  double MeshSize() const { return _MeshSize; }
  double MaxSize() const { return _MaxSize; }
};

VyrQelTopEdge* EdgeWithUses(VyrQelTopManager& manager, int uses)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == uses)
      return edge;
  return nullptr;
}

struct Plate
{
  Plate() : built(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0)
  {
    // The edits reach the modifier through the manager's own topology.
    built.base.topology.SetAlgorithms(&built.algorithms);
  }
  VyrTestBuiltTopology built;
};
}  // namespace

TEST(SimplificationOperator, InitTakesTheSizesOnceAndCutsStayWithinTheEdge)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  PlainOperator simplification;
  EXPECT_EQ(simplification.Init(nullptr, nullptr), E_FAIL);
  ASSERT_EQ(simplification.Init(&plate.built.algorithms, nullptr), S_OK);
  VyrQelTopGlobalSpecifications* specifications = manager.GetMeshSpecs();
  ASSERT_NE(specifications, nullptr);
  EXPECT_EQ(simplification.MinSize(), specifications->GetSimplificationSize());
  EXPECT_DOUBLE_EQ(simplification.MaxSize(), 1.5 * simplification.MeshSize());
  const double first = simplification.MinSize();
  specifications->SetSimplificationSize(first + 1.0);
  ASSERT_EQ(simplification.Init(&plate.built.algorithms, nullptr), S_OK);
  EXPECT_EQ(simplification.MinSize(), first);  // the sizes of the first call stay

  VyrQelTopEdge* boundary = EdgeWithUses(manager, 1);
  ASSERT_NE(boundary, nullptr);
  const double length = boundary->GetLengthOnTess();
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* parts[2] = {nullptr, nullptr};
  VyrQelListOfTopologicalObject impacted(1);
  EXPECT_EQ(simplification.CutEdge(nullptr, 1.0, vertex, parts, &impacted), E_INVALIDARG);
  EXPECT_EQ(simplification.CutEdge(boundary, length + 1.0, vertex, parts, &impacted), E_INVALIDARG);
  EXPECT_EQ(simplification.CutEdge(boundary, -1.0, vertex, parts, &impacted), E_INVALIDARG);
  // At the very end the end vertex serves: nothing is cut, the edge is handed back.
  const int vertices = plate.built.Active(VyrQelTopologicalDimension::Vertex);
  ASSERT_EQ(simplification.CutEdge(boundary, length, vertex, parts, &impacted), S_OK);
  EXPECT_NE(vertex, nullptr);
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Vertex), vertices);
  // In the middle a vertex is made, and both halves are impacted.
  impacted.RemoveAll();
  ASSERT_EQ(simplification.CutEdge(boundary, 0.5 * length, vertex, parts, &impacted), S_OK);
  ExpectTopologySound(manager);
  ASSERT_NE(parts[0], nullptr);
  ASSERT_NE(parts[1], nullptr);
  EXPECT_NEAR(parts[0]->GetLengthOnTess() + parts[1]->GetLengthOnTess(), length, 1e-6 * length);
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Vertex), vertices + 1);
  EXPECT_TRUE(impacted.Contains(parts[0]));
  EXPECT_TRUE(impacted.Contains(parts[1]));
}

TEST(SimplificationOperator, AnInactiveEdgeBetweenTwoVerticesIsActivatedRatherThanAPathLaid)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopEdge* inner = EdgeWithUses(manager, 2);
  ASSERT_NE(inner, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  inner->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.built.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_TRUE(start->IsActive());

  // The inner edge joins the two vertices and is no longer than their distance: it is the answer.
  VyrQelListOfTopologicalObject common;
  bool found = false;
  VyrQelTopSimplificationOperator::SearchCommonEdge(start, end, nullptr, common, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(common.GetAt(0), inner);
  // Excluded, it is not.
  VyrQelTopSimplificationOperator::SearchCommonEdge(start, end, inner, common, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(common.Size(), 0);

  VyrQelTopVertex* pair[2] = {start, end};
  VyrQelListOfTopologicalObject created(1);
  VyrQelListOfTopologicalObject impacted(1);
  ASSERT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(pair, nullptr, 0.1, created, &impacted), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(inner->IsActive());
  ASSERT_EQ(created.Size(), 1);
  EXPECT_EQ(created.GetAt(0), inner);
  EXPECT_TRUE(impacted.Contains(inner));
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), 2);

  // Once active it is taken as it is.
  ASSERT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(pair, nullptr, 0.1, created, nullptr), S_OK);
  EXPECT_EQ(created.Size(), 1);
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), 2);
  // Bad pairs are refused; the domain between two vertices of one domain is that domain.
  VyrQelTopVertex* same[2] = {start, start};
  EXPECT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(same, nullptr, 0.1, created, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopSimplificationOperator::SearchDomain(nullptr, end), nullptr);
  EXPECT_FALSE(VyrQelTopSimplificationOperator::IsMonoContourLoop(inner));
}

// Activation undoes an inactivation: the inner edge splits the plate's domain again, and what it
// touches at its two ends is handed back as impacted; a vertex inactivated on a cut boundary comes
// back between its two halves.
TEST(SimplificationOperator, ActivationGivesBackWhatInactivationJoined)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  PlainOperator simplification;
  ASSERT_EQ(simplification.Init(&plate.built.algorithms, nullptr), S_OK);
  VyrQelTopEdge* inner = EdgeWithUses(manager, 2);
  ASSERT_NE(inner, nullptr);
  VyrQelListOfTopologicalObject impacted(1);
  EXPECT_EQ(simplification.ActivateEdge(nullptr, &impacted, 0), E_FAIL);
  ASSERT_EQ(simplification.InactivateEdge(inner, nullptr), S_OK);
  ASSERT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), 1);

  ASSERT_EQ(simplification.ActivateEdge(inner, &impacted, 0), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(inner->IsActive());
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), 2);
  // The two boundary halves at each end of the inner edge, not the edge itself.
  EXPECT_EQ(impacted.Size(), 4);
  EXPECT_FALSE(impacted.Contains(inner));
  impacted.RemoveAll();
  ASSERT_EQ(simplification.ActivateEdge(inner, &impacted, 0), S_OK);  // already active: nothing
  EXPECT_EQ(impacted.Size(), 0);

  VyrQelTopEdge* boundary = EdgeWithUses(manager, 1);
  ASSERT_NE(boundary, nullptr);
  const double length = boundary->GetLengthOnTess();
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* parts[2] = {nullptr, nullptr};
  ASSERT_EQ(simplification.CutEdge(boundary, 0.5 * length, vertex, parts, nullptr), S_OK);
  ASSERT_NE(vertex, nullptr);
  VyrQelTopEdge* wire = nullptr;
  ASSERT_EQ(simplification.InactivateVertex(vertex, wire, nullptr), S_OK);
  ASSERT_FALSE(vertex->IsActive());
  VyrQelTopEdge* halves[2] = {nullptr, nullptr};
  EXPECT_EQ(simplification.ActivateVertex(nullptr, halves, nullptr), E_FAIL);
  ASSERT_EQ(simplification.ActivateVertex(vertex, halves, &impacted), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(vertex->IsActive());
  ASSERT_NE(halves[0], nullptr);
  ASSERT_NE(halves[1], nullptr);
  EXPECT_NEAR(halves[0]->GetLengthOnTess() + halves[1]->GetLengthOnTess(), length, 1e-6 * length);
  EXPECT_TRUE(impacted.Contains(halves[0]));
  EXPECT_TRUE(impacted.Contains(halves[1]));
}

// When the inner edge cuts the joined domain again, each isolated vertex goes to the child domain
// whose face holds it.
TEST(SimplificationOperator, ACutDomainHandsEachIsolatedVertexToTheSideThatHoldsIt)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopEdge* inner = EdgeWithUses(manager, 2);
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.built.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_NE(merged, nullptr);
  const double at[2][3] = {{15.0, 15.0, 0.0}, {45.0, 15.0, 0.0}};
  VyrQelTopVertex* isolated[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopDomain* holding = nullptr;
    ASSERT_EQ(plate.built.modifier->CreateVertexOnFace(merged, at[k], isolated[k], holding), S_OK);
    ASSERT_NE(isolated[k], nullptr);
    merged = holding;
    merged->AddIsolatedVertex(isolated[k]);  // as an isolated point of the face's geometry stands in it
  }

  ASSERT_EQ(plate.built.modifier->ActivateEdge(inner, 0), S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(plate.built.Active(VyrQelTopologicalDimension::Domain), 2);
  for (VyrQelTopVertex* vertex : isolated)
  {
    int holders = 0;
    for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive() && domain->IsAnIsolatedVertex(vertex))
      {
        ++holders;
        ASSERT_EQ(domain->GetNumberOfFaces(1), 1);
        EXPECT_EQ(domain->GetIemeFace(0)->GetTessFace(), vertex->GetPointOnSupport()->GetTessFace());
      }
    EXPECT_EQ(holders, 1);
  }
}

TEST(SimplificationOperator, OppositeCornersOfARectangleAreJoinedByAnEdgeThroughItsDomain)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  // The two sides round the corner between them turn by a right angle: they do not stand for a split.
  VyrQelListOfTopologicalObject common;
  bool found = false;
  VyrQelTopSimplificationOperator::SearchCommonEdge(corners[0], corners[1], nullptr, common, found);
  EXPECT_EQ(common.Size(), 0);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);

  VyrQelListOfTopologicalObject created(1);
  VyrQelListOfTopologicalObject impacted(1);
  const HRESULT laid =
      VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(corners, nullptr, 0.1, created, &impacted);
  ASSERT_EQ(laid, S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(created.Size(), 1);
  auto* diagonal = static_cast<VyrQelTopEdge*>(created.GetAt(0));
  EXPECT_TRUE(diagonal->IsActive());
  EXPECT_NEAR(diagonal->GetLengthOnTess(), std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  EXPECT_TRUE(impacted.Contains(diagonal));
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
}

// Two faces share a border bent up through (10, 12) between (0, 10) and (20, 10); the straight way
// between those two vertices runs through the lower face, whose domain is the one to split, from
// either end, wherever the two outlines start. A third face, a sliver beside the upper one, has a
// side at (0, 10) that stands more across the way than any side of the two faces; it bounds neither
// of them, so the two domains are not probed along it.
namespace
{
using Outline = std::vector<std::array<double, 3>>;

Outline StartingAt(const Outline& outline, std::size_t start)
{
  Outline turned(outline.begin() + static_cast<std::ptrdiff_t>(start), outline.end());
  turned.insert(turned.end(), outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(start));
  return turned;
}

void ExpectTheLowerDomainIsFound(const Outline& lower, const Outline& upper)
{
  const Outline sliver{{0, 10, 0}, {2, 20, 0}, {-1, 20, 0}};
  VyrTestBuiltTopology plate(VyrBodyBuilder::PolygonSheets({lower, upper, sliver}), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopVertex* left = VertexAt(plate.Manager(), 0.0, 10.0);
  VyrQelTopVertex* right = VertexAt(plate.Manager(), 20.0, 10.0);
  VyrQelTopVertex* lowCorner = VertexAt(plate.Manager(), 2.0, 0.0);
  ASSERT_TRUE(left && right && lowCorner);
  VyrQelTopDomain* found = VyrQelTopSimplificationOperator::SearchDomain(left, right);
  ASSERT_NE(found, nullptr);
  VyrQelListOfTopologicalObject lowDomains(1);
  lowCorner->GetConnected(VyrQelTopologicalDimension::Domain, lowDomains, 0, 0);
  EXPECT_TRUE(lowDomains.Contains(found));
  EXPECT_EQ(VyrQelTopSimplificationOperator::SearchDomain(right, left), found);
  ExpectTopologySound(plate.Manager());
}
}  // namespace

TEST(SimplificationOperator, OfTwoDomainsAtBothVerticesTheOneTheStraightWayCrossesIsFound)
{
  const Outline lower{{2, 0, 0}, {18, 0, 0}, {20, 10, 0}, {10, 12, 0}, {0, 10, 0}};
  const Outline upper{{0, 10, 0}, {10, 12, 0}, {20, 10, 0}, {18, 20, 0}, {2, 20, 0}};
  for (std::size_t lowerStart = 0; lowerStart < lower.size(); ++lowerStart)
    for (std::size_t upperStart = 0; upperStart < upper.size(); ++upperStart)
    {
      SCOPED_TRACE(testing::Message() << "lower from " << lowerStart << ", upper from " << upperStart);
      ExpectTheLowerDomainIsFound(StartingAt(lower, lowerStart), StartingAt(upper, upperStart));
    }
}

// A 2 x 2 grid of faces made one domain, but for one inner edge left as a slit from the centre:
// the diagonal from (0, 0) to (60, 60) passes through the slit's end, which stays, so the path is
// made of two edges. Its first edge is no longer than six times the distance between the corners:
// it alone is kept, the second goes again, and the pair's second vertex becomes the slit's end.
TEST(SimplificationOperator, OfAPathOfTwoEdgesOnlyTheFirstIsKeptAndTheSecondVertexMovesToItsEnd)
{
  const double inner[4][4] = {{30, 0, 30, 30}, {0, 30, 30, 30}, {30, 30, 60, 30}, {30, 30, 30, 60}};
  for (int slit = 0; slit < 4; ++slit)
  {
    SCOPED_TRACE(testing::Message() << "slit " << slit);
    VyrTestBuiltTopology grid(VyrBodyBuilder::RectangleGrid(60.0, 60.0, 2, 2), 5.0);
    ASSERT_EQ(grid.built, S_OK);
    grid.base.topology.SetAlgorithms(&grid.algorithms);
    VyrQelTopManager& manager = grid.Manager();
    for (int k = 0; k < 4; ++k)
    {
      if (k == slit)
        continue;
      VyrQelTopEdge* edge = ActiveEdgeBetween(manager, inner[k][0], inner[k][1], inner[k][2], inner[k][3]);
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(grid.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
    }
    ASSERT_EQ(grid.Active(VyrQelTopologicalDimension::Domain), 1);
    VyrQelTopVertex* centre = VertexAt(manager, 30.0, 30.0);
    VyrQelTopVertex* pair[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 60.0)};
    ASSERT_TRUE(centre && pair[0] && pair[1]);

    VyrQelListOfTopologicalObject created(1);
    VyrQelListOfTopologicalObject impacted(1);
    ASSERT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(pair, nullptr, 0.1, created, &impacted),
              S_OK);
    ExpectTopologySound(manager);
    ASSERT_EQ(created.Size(), 2);
    auto* first = static_cast<VyrQelTopEdge*>(created.GetAt(0));
    auto* second = static_cast<VyrQelTopEdge*>(created.GetAt(1));
    EXPECT_TRUE(first->IsActive());
    EXPECT_NEAR(first->GetLengthOnTess(), std::hypot(30.0, 30.0), 0.01);
    EXPECT_FALSE(second->IsActive());
    EXPECT_EQ(pair[1], centre);
    EXPECT_EQ(ActiveEdgeBetween(manager, 0.0, 0.0, 30.0, 30.0), first);
    EXPECT_EQ(ActiveEdgeBetween(manager, 30.0, 30.0, 60.0, 60.0), nullptr);
    EXPECT_TRUE(impacted.Contains(first));
    // The first edge and the slit close off one corner face.
    EXPECT_EQ(grid.Active(VyrQelTopologicalDimension::Domain), 2);
  }
}

// Across the 1 wide slot of a U the support gives no path between the slot's two upper corners and
// no edge joins them: the join fails and the topology is as it was.
TEST(SimplificationOperator, AJoinThatFindsNoPathFailsAndLeavesTheTopologyAsItWas)
{
  VyrTestBuiltTopology u(VyrBodyBuilder::PolygonSheets(
                             {{{0, 0, 0}, {21, 0, 0}, {21, 20, 0}, {11, 20, 0}, {11, 2, 0}, {10, 2, 0}, {10, 20, 0}, {0, 20, 0}}}),
                         5.0);
  ASSERT_EQ(u.built, S_OK);
  u.base.topology.SetAlgorithms(&u.algorithms);
  VyrQelTopManager& manager = u.Manager();
  VyrQelTopVertex* pair[2] = {VertexAt(manager, 10.0, 20.0), VertexAt(manager, 11.0, 20.0)};
  ASSERT_TRUE(pair[0] && pair[1]);
  VyrQelTopVertex* const second = pair[1];
  const int vertices = u.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = u.Active(VyrQelTopologicalDimension::Edge);
  VyrQelListOfTopologicalObject created(1);
  VyrQelListOfTopologicalObject impacted(1);
  EXPECT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(pair, nullptr, 0.1, created, &impacted),
            E_FAIL);
  EXPECT_EQ(created.Size(), 0);
  EXPECT_EQ(impacted.Size(), 0);
  EXPECT_EQ(pair[1], second);
  EXPECT_EQ(u.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_EQ(u.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(u.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}

// Along the plate's lower border the two corners are joined through the foot of the inner edge. As
// three edges meet there, only the first of the two border edges is taken, and nothing is laid.
TEST(SimplificationOperator, TwoBorderEdgesThroughAVertexOfThreeEdgesGiveOnlyTheFirst)
{
  Plate plate;
  ASSERT_EQ(plate.built.built, S_OK);
  VyrQelTopManager& manager = plate.built.Manager();
  VyrQelTopVertex* pair[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 0.0)};
  VyrQelTopEdge* first = ActiveEdgeBetween(manager, 0.0, 0.0, 30.0, 0.0);
  VyrQelTopEdge* second = ActiveEdgeBetween(manager, 30.0, 0.0, 60.0, 0.0);
  ASSERT_TRUE(pair[0] && pair[1] && first && second);
  VyrQelTopVertex* const far = pair[1];
  VyrQelListOfTopologicalObject common;
  bool found = false;
  VyrQelTopSimplificationOperator::SearchCommonEdge(pair[0], pair[1], nullptr, common, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(common.Size(), 2);
  EXPECT_EQ(common.GetAt(0), first);
  EXPECT_EQ(common.GetAt(1), second);

  const int edges = plate.built.Active(VyrQelTopologicalDimension::Edge);
  const int vertices = plate.built.Active(VyrQelTopologicalDimension::Vertex);
  VyrQelListOfTopologicalObject created(1);
  VyrQelListOfTopologicalObject impacted(1);
  ASSERT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(pair, nullptr, 0.1, created, &impacted), S_OK);
  ASSERT_EQ(created.Size(), 1);
  EXPECT_EQ(created.GetAt(0), first);
  EXPECT_EQ(impacted.Size(), 0);  // it was active already
  EXPECT_EQ(pair[1], far);
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(plate.built.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_TRUE(VertexAt(manager, 30.0, 0.0) != nullptr);
  ExpectTopologySound(manager);
}

// A vertex switched off is no end of a split: the domain search refuses it and says why.
TEST(SimplificationOperator, TheDomainSearchRefusesAnInactiveVertex)
{
  VyrTestBuiltTopology square(SquareWithMidSideVertices(), 5.0);
  ASSERT_EQ(square.built, S_OK);
  square.base.topology.SetAlgorithms(&square.algorithms);
  VyrQelTopManager& manager = square.Manager();
  VyrQelTopVertex* middle = VertexAt(manager, 15.0, 0.0);
  VyrQelTopVertex* opposite = VertexAt(manager, 15.0, 30.0);
  ASSERT_TRUE(middle && opposite);
  ASSERT_NE(VyrQelTopSimplificationOperator::SearchDomain(middle, opposite), nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(square.modifier->InactivateVertex(middle, wire, 1, nullptr), S_OK);
  ASSERT_FALSE(middle->IsActive());
  VyrTestDevLogCapture log;
  EXPECT_EQ(VyrQelTopSimplificationOperator::SearchDomain(middle, opposite), nullptr);
  EXPECT_EQ(VyrQelTopSimplificationOperator::SearchDomain(opposite, middle), nullptr);
  EXPECT_EQ(log.Count("Invalid inactive vertex"), 2);
}
