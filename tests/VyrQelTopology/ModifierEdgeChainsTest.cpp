// Edges laid between vertices and taken back: an edge along the path that the support finds between
// two vertices of a domain, two edges between the same vertices merged chain by chain, a straight
// edge across one face, and a hanging edge switched off; with the topology checked after every edit.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
struct PathEdge
{
  HRESULT result = E_FAIL;
  VyrQelListOfTopologicalObject created{1};
  VyrQelMapOfTopologicalObject map;
};

// The edge between two vertices in any domain they share, reusing an equal edge; the path's curve
// is released at once.
void LayEdge(VyrQelTopModifier& modifier, VyrQelTopVertex* first, VyrQelTopVertex* second, PathEdge& laid)
{
  VyrQelTessCurve* curve = nullptr;
  laid.result = modifier.CreateEdgeBetweenVertices(nullptr, first, second, 0, nullptr, nullptr, nullptr, 1,
                                                   laid.created, laid.map, curve, -1.0, 1);
  if (curve)
    curve->Release();
}
}  // namespace

// Across a rectangle from corner to corner: one new edge as long as the diagonal cuts the domain in
// two. Asked again, the same edge is found and nothing is made.
TEST(ModifierEdgeChains, AnEdgeBetweenOppositeCornersCutsTheRectangleOnceAndIsFoundWhenAskedAgain)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);
  const int edges = rectangle.Active(VyrQelTopologicalDimension::Edge);

  PathEdge laid;
  LayEdge(*rectangle.modifier, corners[0], corners[1], laid);
  ASSERT_EQ(laid.result, S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(laid.created.Size(), 1);
  auto* diagonal = static_cast<VyrQelTopEdge*>(laid.created.GetAt(0));
  EXPECT_TRUE(diagonal->IsActive());
  EXPECT_NEAR(diagonal->GetLengthOnTess(), std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  int found = -1;
  ASSERT_EQ(laid.map.GetCount(), 1);
  EXPECT_TRUE(laid.map.Lookup(diagonal, found) >= 0 && found == 0) << "a new edge";
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges + 1);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);

  PathEdge again;
  LayEdge(*rectangle.modifier, corners[0], corners[1], again);
  ASSERT_EQ(again.result, S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(again.created.Size(), 1);
  EXPECT_EQ(again.created.GetAt(0), diagonal);
  EXPECT_TRUE(again.map.Lookup(diagonal, found) >= 0 && found == 2) << "an active edge found again";
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges + 1);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
}

// Vertices that share no domain, a missing vertex and objects announced but not given are refused,
// and nothing changes.
TEST(ModifierEdgeChains, VerticesWithoutACommonDomainOrMissingArgumentsMakeNoEdge)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* apart[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(apart[0] && apart[1]);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);

  PathEdge laid;
  LayEdge(*plate.modifier, apart[0], apart[1], laid);
  EXPECT_EQ(laid.result, E_FAIL);
  LayEdge(*plate.modifier, nullptr, apart[1], laid);
  EXPECT_EQ(laid.result, E_INVALIDARG);
  VyrQelTessCurve* curve = nullptr;
  EXPECT_EQ(plate.modifier->CreateEdgeBetweenVertices(nullptr, apart[0], apart[1], 1, nullptr, nullptr, nullptr, 1,
                                                      laid.created, laid.map, curve, -1.0, 1),
            E_INVALIDARG);
  EXPECT_EQ(curve, nullptr);
  EXPECT_EQ(laid.created.Size(), 0);
  EXPECT_EQ(laid.map.GetCount(), 0);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);
}

// The path is sought in the domain given, when one is: a live domain is cut, one that is no longer
// active holds no path. A path from a vertex back to itself with nothing to pass, and a path that
// must pass given objects, are not sought; each failure leaves the topology as it was.
TEST(ModifierEdgeChains, APathIsSoughtOnlyInTheDomainGivenAndNeverBackToItsStart)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* corners[3] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0),
                                 VertexAt(manager, 60.0, 0.0)};
  ASSERT_TRUE(corners[0] && corners[1] && corners[2]);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopDomain* whole = manager.GetFirstDomain();
  ASSERT_TRUE(whole && whole->IsActive());
  const int edges = rectangle.Active(VyrQelTopologicalDimension::Edge);

  const auto lay = [&](VyrQelTopDomain* domain, VyrQelTopVertex* first, VyrQelTopVertex* second, int count,
                       VyrQelListOfTopologicalObject* objects, PathEdge& laid) {
    const double reals[2] = {0.0, 0.0};
    const int integers[2] = {0, 0};
    VyrQelTessCurve* curve = nullptr;
    laid.result = rectangle.modifier->CreateEdgeBetweenVertices(domain, first, second, count, objects, reals,
                                                                integers, 1, laid.created, laid.map, curve, -1.0, 1);
    if (curve)
      curve->Release();
  };

  PathEdge loop;
  lay(nullptr, corners[0], corners[0], 0, nullptr, loop);
  EXPECT_EQ(loop.result, E_FAIL);
  VyrQelListOfTopologicalObject passed(1);
  passed.Append(corners[2]);
  PathEdge through;
  lay(nullptr, corners[0], corners[1], 1, &passed, through);
  EXPECT_EQ(through.result, E_FAIL);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);

  PathEdge diagonal;
  lay(whole, corners[0], corners[1], 0, nullptr, diagonal);
  ASSERT_EQ(diagonal.result, S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(diagonal.created.Size(), 1);
  EXPECT_NEAR(static_cast<VyrQelTopEdge*>(diagonal.created.GetAt(0))->GetLengthOnTess(), std::hypot(60.0, 30.0),
              0.01 * std::hypot(60.0, 30.0));
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
  ASSERT_FALSE(whole->IsActive());

  // The two halves hold the diagonal, but the domain given is gone.
  PathEdge stale;
  lay(whole, corners[0], corners[1], 0, nullptr, stale);
  EXPECT_EQ(stale.result, E_FAIL);
  EXPECT_EQ(stale.created.Size(), 0);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges + 1);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(manager);
}

// Two square faces made one domain by switching their common edge off: the diagonal of the whole
// crosses that edge halfway, is laid in two pieces that meet on it, joined into one wire edge, and
// cuts the domain in two.
TEST(ModifierEdgeChains, APathAcrossAnInactiveEdgeIsLaidInPiecesThatMeetOnIt)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopVertex* corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);

  PathEdge laid;
  LayEdge(*plate.modifier, corners[0], corners[1], laid);
  ASSERT_EQ(laid.result, S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(laid.map.GetCount(), 2) << "one piece on each face";
  double length = 0.0;
  for (int i = 0; i < laid.map.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* piece = nullptr;
    int found = -1;
    ASSERT_TRUE(laid.map.GetElement(i, piece, found));
    EXPECT_EQ(found, 0);
    length += static_cast<const VyrQelTopEdge*>(piece)->GetLengthOnTess();
  }
  EXPECT_NEAR(length, std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  ASSERT_EQ(laid.created.Size(), 1);
  auto* made = static_cast<VyrQelTopEdge*>(laid.created.GetAt(0));
  // The vertex where they meet is switched off: the two pieces make one wire edge along the diagonal.
  EXPECT_NE(dynamic_cast<VyrQelTopEdgeWire*>(made), nullptr);
  EXPECT_TRUE(made->IsActive());
  EXPECT_NEAR(made->GetLengthOnTess(), std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices);
}

// While the automatic simplification runs the path is laid by its own search in the domain, and each
// piece on the one face its two vertices share: the diagonal across the inactive edge is laid as
// before, in two pieces joined into one wire that cuts the domain in two.
TEST(ModifierEdgeChains, APathLaidWhileSimplifyingIsLaidInPiecesAsBefore)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  VyrQelTopVertex* corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  manager.SetStep(VyrQelStepSimplificationRunning);

  PathEdge laid;
  LayEdge(*plate.modifier, corners[0], corners[1], laid);
  ASSERT_EQ(laid.result, S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(laid.map.GetCount(), 2) << "one piece on each face";
  for (int i = 0; i < laid.map.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* piece = nullptr;
    int found = -1;
    ASSERT_TRUE(laid.map.GetElement(i, piece, found));
    EXPECT_EQ(found, 0);
    EXPECT_NEAR(static_cast<const VyrQelTopEdge*>(piece)->GetLengthOnTess(), 0.5 * std::hypot(60.0, 30.0),
                0.01 * std::hypot(60.0, 30.0));
  }
  ASSERT_EQ(laid.created.Size(), 1);
  auto* made = static_cast<VyrQelTopEdge*>(laid.created.GetAt(0));
  EXPECT_NE(dynamic_cast<VyrQelTopEdgeWire*>(made), nullptr);
  EXPECT_NEAR(made->GetLengthOnTess(), std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
}

// The left square of a 60 by 30 plate with its two left corners switched off: a wire along three of
// its sides and the side it shares with the right square, two edges between the same two vertices.
// Merged with the chains cut at each other's inner vertices, they become one edge and the square goes.
// A missing edge is refused.
TEST(ModifierEdgeChains, AWireAndAnEdgeBetweenTheSameVerticesMergeChainByChainIntoOne)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  for (const double y : {0.0, 30.0})
  {
    VyrQelTopVertex* corner = VertexAt(manager, 0.0, y);
    ASSERT_NE(corner, nullptr);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(plate.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
  }
  VyrQelTopEdge* wire = nullptr;
  VyrQelTopEdge* shared = nullptr;
  WireAndSharedSide(manager, wire, shared);
  ASSERT_NE(wire, nullptr);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

  std::int16_t status = -1;
  VyrQelTopEdge* merged = nullptr;
  EXPECT_EQ(plate.modifier->MergeEdgeOrBetter(wire, nullptr, 0, nullptr, status, merged), E_FAIL);
  ASSERT_EQ(plate.modifier->MergeEdgeOrBetter(wire, shared, 0, nullptr, status, merged), S_OK);
  EXPECT_EQ(status, 0);
  ASSERT_NE(merged, nullptr);
  // The shared side, cut in three where the wire's corners fall on the mean length, merges piece
  // by piece into the three sides: the result is the wire through them, on the plate's border.
  EXPECT_NE(dynamic_cast<VyrQelTopEdgeWire*>(merged), nullptr);
  EXPECT_EQ(merged->GetNumberOfComponents(), 3);
  EXPECT_NEAR(merged->GetLengthOnTess(), 90.0, 1e-6);
  EXPECT_EQ(merged->GetNumberOfEdgeUse(), 1);
  EXPECT_TRUE(merged->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}

// A straight edge between two corners of a rectangle, laid as the vertex merges lay one: one new
// active edge along the diagonal that cuts the domain in two. Two vertices of two common faces get
// none.
TEST(ModifierEdgeChains, AStraightEdgeBetweenTwoVerticesOfOneFaceCutsItsDomain)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  const int edges = rectangle.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopEdge* diagonal = VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(
      VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0), nullptr);
  ASSERT_NE(diagonal, nullptr);
  ExpectTopologySound(manager);
  EXPECT_TRUE(diagonal->IsActive());
  EXPECT_NEAR(diagonal->GetLengthOnTess(), std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges + 1);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);

  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  EXPECT_EQ(VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(VertexAt(plate.Manager(), 30.0, 0.0),
                                                                     VertexAt(plate.Manager(), 30.0, 30.0), nullptr),
            nullptr);
  EXPECT_EQ(VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(nullptr, VertexAt(plate.Manager(), 0.0, 0.0),
                                                                     nullptr),
            nullptr);
}

// An edge from a corner of a rectangle to a vertex made inside it hangs free at its inner end: the
// pass over edges with a free end switches it off and leaves the border.
TEST(ModifierEdgeChains, AnEdgeHangingFromTheBorderIsSwitchedOffAndTheBorderStays)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  const int edges = rectangle.Active(VyrQelTopologicalDimension::Edge);
  const double inside[3] = {30.0, 15.0, 0.0};
  VyrQelTopVertex* inner = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(rectangle.modifier->CreateVertexOnFace(manager.GetFirstDomain(), inside, inner, domain), S_OK);
  ASSERT_NE(inner, nullptr);
  PathEdge laid;
  LayEdge(*rectangle.modifier, VertexAt(manager, 0.0, 0.0), inner, laid);
  ASSERT_EQ(laid.result, S_OK);
  ASSERT_EQ(laid.created.Size(), 1);
  auto* hanging = static_cast<VyrQelTopEdge*>(laid.created.GetAt(0));
  ASSERT_TRUE(hanging->IsActive());
  ASSERT_EQ(inner->GetDegree(0), 1);

  VyrQelTopologyServices::InactivateEdgeWithDeg1Vertices(&rectangle.base.topology);
  ExpectTopologySound(manager);
  EXPECT_FALSE(hanging->IsActive());
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);
}

// A lens of two arcs between the same two tips, neither with an inner vertex: they merge at once
// into one edge between the tips, and the lens between them goes, leaving that edge in no domain.
TEST(ModifierEdgeChains, TwoEdgesWithoutInnerVerticesMergeAtOnce)
{
  VyrTestBuiltTopology lens(VyrBodyBuilder::Lens(40.0, 2.0), 5.0);
  ASSERT_EQ(lens.built, S_OK);
  lens.base.topology.SetAlgorithms(&lens.algorithms);
  VyrQelTopManager& manager = lens.Manager();
  std::vector<VyrQelTopEdge*> arcs;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive())
      arcs.push_back(edge);
  ASSERT_EQ(arcs.size(), 2u);
  ASSERT_EQ(lens.Active(VyrQelTopologicalDimension::Domain), 1);
  const VyrQelTopVertex* tips[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 40.0, 0.0)};
  ASSERT_TRUE(tips[0] && tips[1]);

  std::int16_t status = -1;
  VyrQelTopEdge* merged = nullptr;
  ASSERT_EQ(lens.modifier->MergeEdgeOrBetter(arcs[0], arcs[1], 0, nullptr, status, merged), S_OK);
  EXPECT_EQ(status, 0);
  ASSERT_NE(merged, nullptr);
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  merged->GetCurrentVertices(ends[0], ends[1]);
  EXPECT_TRUE((ends[0] == tips[0] && ends[1] == tips[1]) || (ends[0] == tips[1] && ends[1] == tips[0]));
  EXPECT_EQ(lens.Active(VyrQelTopologicalDimension::Domain), 0);
  ExpectTopologySound(manager);
}
