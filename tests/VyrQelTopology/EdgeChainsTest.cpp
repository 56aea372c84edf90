// Chains of edges through a branch vertex: they stop there, unless they run along free edges and
// exactly one free way not yet taken goes on, or follow a straight continuation between faces.
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopDomain.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The number of edges of each wire, in increasing order; the wires are deleted.
std::vector<int> WireSizes(const VyrQelListOfTopologicalObject& edges, short mode, short activeOnly = 0)
{
  VyrQelArrayOfPtr wires;
  EXPECT_EQ(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, wires, mode, activeOnly), S_OK);
  std::vector<int> sizes;
  for (void* item : wires)
  {
    auto* wire = static_cast<VyrQelTopWire*>(item);
    sizes.push_back(wire->GetNbEdge());
    delete wire;
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}
}  // namespace

TEST(GroupEdgesInWire, AtABranchVertexOnlyASingleFreeWayNotYetTakenContinuesAFreeChain)
{
  // An end of the T's shared edge: that edge (three faces) and one free edge of each sheet.
  VyrLoadedTopology junction(VyrTestBodies::TJunction());
  ASSERT_EQ(junction.loaded, S_OK);
  VyrQelTopEdge* shared = nullptr;
  std::vector<VyrQelTopEdge*> free;
  VyrQelTopVertex* vertex = junction.Manager()->GetFirstVertex();
  for (; vertex && !shared; vertex = vertex->GetNext())
  {
    free.clear();
    VyrQelTopEdge* other = nullptr;
    for (int i = 0; i < vertex->GetNumberOfChildren(); ++i)
    {
      VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
      if (edge && edge->IsFree())
        free.push_back(edge);
      else if (edge)
        other = edge;
    }
    if (free.size() == 3 && other)
      shared = other;
  }
  ASSERT_NE(shared, nullptr);

  struct Case
  {
    const char* name;
    std::vector<VyrQelTopEdge*> edges;
    std::vector<int> mode0;
    std::vector<int> mode1;
  };
  const Case cases[] = {
      // The first chain finds two free ways out and stops; the next finds one not yet taken.
      {"three free edges", {free[0], free[1], free[2]}, {1, 1, 1}, {1, 2}},
      // One free way out: a free chain goes on along it, the shared edge stays alone.
      {"two free edges and the shared one", {free[0], shared, free[1]}, {1, 1, 1}, {1, 2}},
      {"the shared edge first", {shared, free[0], free[1]}, {1, 1, 1}, {1, 2}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopEdge* edge : c.edges)
      edges.Append(edge);
    EXPECT_EQ(WireSizes(edges, 0), c.mode0);
    EXPECT_EQ(WireSizes(edges, 1), c.mode1);
  }
}

// The four inner edges of a 60 by 30 plate cut in four meet at its centre. Only the mode that
// follows straight continuations of edges between faces goes through that branch vertex: there the
// two inner lines become a wire each; every other mode stops and keeps an edge a wire. On a box,
// whose edges are sharp but meet square at the corners, no mode goes round a corner.
TEST(GroupEdgesInWire, OnlyStraightOrSharpContinuationsCrossABranchOfEdgesBetweenFaces)
{
  VyrLoadedTopology grid(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 2));
  ASSERT_EQ(grid.loaded, S_OK);
  VyrQelListOfTopologicalObject inner;
  for (VyrQelTopEdge* edge = grid.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (!edge->IsFree())
      inner.Append(edge);
  ASSERT_EQ(inner.Size(), 4);
  EXPECT_EQ(WireSizes(inner, 3), (std::vector<int>{2, 2}));
  for (short mode : {0, 1, 2})
  {
    SCOPED_TRACE(mode);
    EXPECT_EQ(WireSizes(inner, mode), (std::vector<int>{1, 1, 1, 1}));
  }

  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    edges.Append(edge);
  ASSERT_EQ(edges.Size(), 12);
  EXPECT_EQ(WireSizes(edges, 3), std::vector<int>(12, 1));
}

// A 60 by 30 plate of two strips whose edge between them is switched off: the merged domain still
// runs along that edge. With every edge chained, the inner edge is a wire of its own and the border
// breaks at its two ends; with active edges only, the border is one ring and the inner edge, which
// the active domain uses, makes no wire, wherever it stands in the list.
TEST(GroupEdgesInWire, WithActiveEdgesOnlyAnInactiveEdgeThatAnActiveDomainUsesMakesNoWire)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  std::vector<VyrQelTopEdge*> border;
  VyrQelTopEdge* inner = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive())
    {
      if (edge->GetNumberOfEdgeUse() == 2)
        inner = edge;
      else
        border.push_back(edge);
    }
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(border.size(), 6u);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  ASSERT_FALSE(inner->IsActive());
  for (bool innerFirst : {true, false})
  {
    SCOPED_TRACE(innerFirst ? "the inner edge first" : "the inner edge last");
    VyrQelListOfTopologicalObject edges;
    if (innerFirst)
      edges.Append(inner);
    for (VyrQelTopEdge* edge : border)
      edges.Append(edge);
    if (!innerFirst)
      edges.Append(inner);
    EXPECT_EQ(WireSizes(edges, 0), (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(WireSizes(edges, 0, 1), (std::vector<int>{6}));
  }
}
