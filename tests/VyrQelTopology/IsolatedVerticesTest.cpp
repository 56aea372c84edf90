// A CAD vertex handed to the algorithm layer as an isolated point when the topology already holds
// it: nothing new is made, and a corner that was inactivated comes back unless one of its edges is
// too short to keep apart from it.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// The body's CAD vertex at (x, y) in the plane z = 0, or null.
VyrVertex* CadVertexAt(VyrBody* body, double x, double y)
{
  for (int i = 1; i <= body->GetNumberOfCells(0); ++i)
  {
    auto* vertex = static_cast<VyrVertex*>(body->GetCell(0, i));
    std::array<double, 3> at{};
    vertex->GetPoint(at.data());
    if (std::hypot(at[0] - x, at[1] - y) < 1e-9)
      return vertex;
  }
  return nullptr;
}
}  // namespace

// A square whose right side is cut 0.05 above its lower corner (the limit is a hundredth of the
// topology size, 0.1 here): the cut vertex and the upper right corner are inactivated, then handed
// again. The corner comes back as a constrained vertex; the cut vertex, whose lower edge is shorter
// than the limit, stays out. Neither makes a new vertex.
TEST(IsolatedVertices, AnInactivatedCornerHandedAgainComesBackUnlessAnEdgeOfItIsTooShort)
{
  VyrTestBuiltTopology square(
      VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {30, 0, 0}, {30, 0.05, 0}, {30, 30, 0}, {0, 30, 0}}), 5.0);
  ASSERT_EQ(square.built, S_OK);
  VyrQelTopManager& manager = square.Manager();
  manager.GetMeshSpecs()->SetDebugTopologySize(10.0);
  VyrQelPath* path = manager.GetSupportDefinition()->GetSupport();
  const struct
  {
    double x, y;
    bool back;
  } cases[] = {{30, 30, true}, {30, 0.05, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.y);
    VyrQelTopVertex* vertex = VertexAt(manager, c.x, c.y);
    ASSERT_NE(vertex, nullptr);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(square.modifier->InactivateVertex(vertex, wire, 1, nullptr), S_OK);
    ASSERT_FALSE(vertex->IsActive());
    const int vertices = manager.GetNumberOfVertex();

    VyrVertex* cad = CadVertexAt(square.base.body.operator->(), c.x, c.y);
    ASSERT_NE(cad, nullptr);
    VyrQelTopVertex* made = reinterpret_cast<VyrQelTopVertex*>(1);
    EXPECT_EQ(square.algorithms.CreateIsolatedVertex(1, cad->GetTag(), 0, 0, 0.01, path, cad, made), S_FALSE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
    EXPECT_EQ(vertex->IsActive() != 0, c.back);
    EXPECT_EQ(vertex->IsConstraint() != 0, c.back);
    ExpectTopologySound(manager);
  }
  VyrQelTopVertex* none = nullptr;
  EXPECT_EQ(square.algorithms.CreateIsolatedVertex(1, 0, 0, 0, 0.01, nullptr, nullptr, none), E_INVALIDARG);
}

// The same square with its lower right corner inactivated: the short lower piece of the right side
// now lies inside a wire edge and is no longer active. The active cut vertex handed again is judged
// by the active external edges that meet it, all long, and is constrained.
TEST(IsolatedVertices, AnActiveVertexIsJudgedByItsActiveExternalEdges)
{
  VyrTestBuiltTopology square(
      VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {30, 0, 0}, {30, 0.05, 0}, {30, 30, 0}, {0, 30, 0}}), 5.0);
  ASSERT_EQ(square.built, S_OK);
  VyrQelTopManager& manager = square.Manager();
  manager.GetMeshSpecs()->SetDebugTopologySize(10.0);
  VyrQelPath* path = manager.GetSupportDefinition()->GetSupport();
  VyrQelTopVertex* corner = VertexAt(manager, 30, 0);
  ASSERT_NE(corner, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(square.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);

  VyrQelTopVertex* cut = VertexAt(manager, 30, 0.05);
  ASSERT_NE(cut, nullptr);
  ASSERT_TRUE(cut->IsActive());
  ASSERT_FALSE(cut->IsConstraint());
  VyrVertex* cad = CadVertexAt(square.base.body.operator->(), 30, 0.05);
  ASSERT_NE(cad, nullptr);
  VyrQelTopVertex* made = nullptr;
  EXPECT_EQ(square.algorithms.CreateIsolatedVertex(1, cad->GetTag(), 0, 0, 0.01, path, cad, made), S_FALSE);
  EXPECT_EQ(made, nullptr);
  EXPECT_TRUE(cut->IsActive());
  EXPECT_TRUE(cut->IsConstraint());
  ExpectTopologySound(manager);
}

// The left square of a 60 x 30 plate loses its two corners, and the wire along its three sides then
// merges with the shared side. A lost corner handed again still stands inside that wire, a side's
// length from either end of it, and comes back as a constrained vertex.
TEST(IsolatedVertices, ACornerInsideAMergedWireComesBackWhenFarFromTheWireEnds)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelPath* path = manager.GetSupportDefinition()->GetSupport();
  VyrQelTopVertex* corner = VertexAt(manager, 0.0, 0.0);
  ASSERT_NE(corner, nullptr);
  for (const double y : {0.0, 30.0})
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(plate.modifier->InactivateVertex(VertexAt(manager, 0.0, y), wire, 1, nullptr), S_OK);
  }
  VyrQelTopEdge* wire = nullptr;
  VyrQelTopEdge* shared = nullptr;
  WireAndSharedSide(manager, wire, shared);
  ASSERT_TRUE(wire && shared);
  VyrQelTopEdge* merged = nullptr;
  ASSERT_EQ(plate.modifier->MergeEdge(wire, shared, 0, nullptr, merged), S_OK);
  ASSERT_EQ(corner->GetCurrentEdgeWire(), wire);
  ASSERT_FALSE(corner->IsActive());
  const int vertices = manager.GetNumberOfVertex();

  VyrVertex* cad = CadVertexAt(plate.base.body.operator->(), 0.0, 0.0);
  ASSERT_NE(cad, nullptr);
  VyrQelTopVertex* made = nullptr;
  EXPECT_EQ(plate.algorithms.CreateIsolatedVertex(1, cad->GetTag(), 0, 0, 0.01, path, cad, made), S_FALSE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
  EXPECT_TRUE(corner->IsActive());
  EXPECT_TRUE(corner->IsConstraint());
  ExpectTopologySound(manager);
}

// A topology of a wire alone, from (0, 0) to (40, 0): a new point must lie on one of its edges. The
// point (20, 0) of another body is made an explicit external vertex; the point (20, 5) is refused
// with nothing made.
TEST(IsolatedVertices, OnAWireTopologyANewPointMustLieOnTheWire)
{
  VyrTestBuiltTopology wire(VyrBodyBuilder::Polyline({{0, 0, 0}, {40, 0, 0}}), 5.0);
  ASSERT_EQ(wire.built, S_OK);
  wire.base.topology.SetAlgorithms(&wire.algorithms);
  VyrQelTopManager& manager = wire.Manager();
  ASSERT_EQ(manager.GetNumberOfFace(), 0);
  VyrBody_var points = VyrBodyBuilder::Polyline({{20, 0, 0}, {20, 5, 0}});
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(points.operator->(), path), S_OK);
  const struct
  {
    double y;
    HRESULT result;
  } cases[] = {{5.0, E_FAIL}, {0.0, S_OK}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.y);
    VyrVertex* cad = CadVertexAt(points.operator->(), 20.0, c.y);
    ASSERT_NE(cad, nullptr);
    const int vertices = manager.GetNumberOfVertex();
    VyrQelTopVertex* made = reinterpret_cast<VyrQelTopVertex*>(1);
    EXPECT_EQ(wire.algorithms.CreateIsolatedVertex(1, cad->GetTag(), 0, 0, 0.01, path, cad, made), c.result);
    if (FAILED(c.result))
    {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_GT(manager.GetNumberOfVertex(), vertices);
    EXPECT_TRUE(made->IsExplicit());
    double at[3] = {0.0, 0.0, 0.0};
    made->GetCoor(at);
    EXPECT_NEAR(at[0], 20.0, 1e-6);
    EXPECT_NEAR(at[1], 0.0, 1e-6);
  }
  path->Release();
  ExpectTopologySound(manager);
}
