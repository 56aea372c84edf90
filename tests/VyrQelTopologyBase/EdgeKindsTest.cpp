// The edges made from other edges (pieces of a cut, sewn edges, wires) answer as the edges they come
// from: length, point at an abscissa and tangent; and an edge that the manager refuses leaves no trace.
#include "LoadedBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopVertexCut.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Located
{
  double xyz[3] = {0.0, 0.0, 0.0};
  double tangent[3] = {0.0, 0.0, 0.0};
};

Located At(const VyrQelTopEdge* edge, double abscissa)
{
  Located located;
  VyrQel2DPointOnSupport point;
  EXPECT_EQ(edge->LocatePoint(abscissa, &point), S_OK);
  point.GetCoordinates(located.xyz);
  EXPECT_EQ(edge->GetTangentOnTess(abscissa, located.tangent, -1.0, 0), S_OK);
  return located;
}

void ExpectSameTriple(const double a[3], const double b[3], double tolerance)
{
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(a[k], b[k], tolerance) << "coordinate " << k;
}

struct CutPieces
{
  VyrQelTopVertexCut* vertex = nullptr;
  VyrQelTopEdgeCut* first = nullptr;
  VyrQelTopEdgeCut* second = nullptr;
};

// What the cut operation does: a cut vertex at ratio, two pieces registered as the parent's children.
CutPieces Cut(VyrQelTopManager& manager, VyrQelTopEdge* edge, double ratio)
{
  CutPieces cut;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  cut.vertex = manager.CreateVertexCut(edge, ratio, 1);
  if (!cut.vertex)
    return cut;
  cut.first = manager.CreateEdgeCut(edge, 0, start, cut.vertex);
  cut.second = manager.CreateEdgeCut(edge, 0, cut.vertex, end);
  if (!cut.first || !cut.second)
    return cut;
  edge->SetChild(cut.first);
  VyrQelTopLists::Append(*edge->GetHChildren(), cut.second);
  cut.first->StoreTessellation(0);
  cut.second->StoreTessellation(0);
  return cut;
}

// The references that a vertex holds now: one taken and given back at once.
std::uint32_t References(VyrQelTopVertex* vertex)
{
  vertex->AddRef();
  return vertex->Release();
}
}  // namespace

TEST(EdgeKinds, ARefusedEdgeLeavesItsVerticesAsTheyWere)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = box.edges[box.CadEdge(1)];
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  const int edges = box.manager->GetNumberOfEdge();
  const int startEdges = start->GetNumberOfChildren();
  const int endEdges = end->GetNumberOfChildren();
  const std::uint32_t startReferences = References(start);
  const std::uint32_t endReferences = References(end);

  EXPECT_EQ(box.manager->CreateEdgeCut(nullptr, 0, start, end), nullptr);

  EXPECT_EQ(box.manager->GetNumberOfEdge(), edges);
  EXPECT_EQ(start->GetNumberOfChildren(), startEdges);
  EXPECT_EQ(end->GetNumberOfChildren(), endEdges);
  EXPECT_EQ(References(start), startReferences);
  EXPECT_EQ(References(end), endReferences);
  EXPECT_TRUE(start->IsActive());
  ExpectTopologySound(*box.manager);
}

// On straight edges of the box and on the two half circles of a hole (whose chain closes on itself),
// each piece measures its share of the parent, and a point and a tangent on a piece are those of the
// parent at the mapped abscissa.
TEST(EdgeKinds, CutPiecesAnswerAsTheirParent)
{
  for (const bool hole : {false, true})
  {
    SCOPED_TRACE(hole ? "half circle of a hole" : "edge of the box");
    LoadedBox body(hole ? VyrTestBodies::PlateWithHole() : VyrTestBodies::Box());
    ASSERT_TRUE(body.Built());
    VyrQelTopEdgeTopo* parent = nullptr;
    for (const auto& [cadEdge, edge] : body.edges)
      if (!parent || (hole && edge->GetLengthOnTess() < parent->GetLengthOnTess()))
        parent = edge;
    ASSERT_NE(parent, nullptr);
    const double length = parent->GetLengthOnTess();
    if (hole)
    {
      EXPECT_NEAR(length, 10.0 * M_PI, 0.02 * length);
    }

    for (const double ratio : {0.3, 0.5})
    {
      SCOPED_TRACE(ratio);
      CutPieces cut = Cut(*body.manager, parent, ratio);
      ASSERT_NE(cut.second, nullptr);
      const double first = cut.first->GetLengthOnTess();
      const double second = cut.second->GetLengthOnTess();
      EXPECT_NEAR(first + second, length, 1e-6 * length);
      EXPECT_NEAR(first, ratio * length, 0.01 * length);
      EXPECT_DOUBLE_EQ(cut.first->GetLength(1), first);

      for (const double onPiece : {0.25, 0.6})
      {
        const Located piece = At(cut.second, onPiece * second);
        const Located whole = At(parent, first + onPiece * second);
        ExpectSameTriple(piece.xyz, whole.xyz, 1e-3 * length);
        ExpectSameTriple(piece.tangent, whole.tangent, 1e-2);
        double onRoot = -1.0;
        VyrQelTopEdge* ancestor = nullptr;
        VyrQelTopEdge* spec = nullptr;
        EXPECT_EQ(cut.second->GetAncestorEdge(onPiece * second, ancestor, onRoot, spec, 0, nullptr), S_OK);
        EXPECT_EQ(ancestor, parent);
        EXPECT_NEAR(onRoot, first + onPiece * second, 1e-6 * length);
      }
      // At the cut, the geometric tangent of either piece is the parent's there.
      double atCut[3] = {0.0, 0.0, 0.0};
      EXPECT_EQ(cut.first->GetGeomTangent(cut.vertex, atCut), S_OK);
      ExpectSameTriple(atCut, At(parent, first).tangent, 1e-2);
      double relative[3] = {0.0, 0.0, 0.0};
      EXPECT_EQ(cut.second->LocatePointUseGeometry(0.5, relative), S_OK);
      ExpectSameTriple(relative, At(parent, first + 0.5 * second).xyz, 1e-3 * length);
      ExpectTopologySound(*body.manager);

      EXPECT_EQ(cut.second->Suppress(), S_OK);
      EXPECT_EQ(cut.first->Suppress(), S_OK);
      ExpectTopologySound(*body.manager);
    }
  }
}

// A piece cut again: a position on the grandchild climbs through both cuts to the root.
TEST(EdgeKinds, APieceCutAgainMapsThroughBothCuts)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* root = box.edges[box.CadEdge(3)];
  const double length = root->GetLengthOnTess();
  CutPieces outer = Cut(*box.manager, root, 0.5);
  ASSERT_NE(outer.second, nullptr);
  CutPieces inner = Cut(*box.manager, outer.second, 0.5);
  ASSERT_NE(inner.second, nullptr);
  EXPECT_NEAR(inner.second->GetLengthOnTess(), 0.25 * length, 1e-6 * length);
  EXPECT_EQ(inner.second->GetEdgeTopo(), root);

  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* spec = nullptr;
  double onRoot = -1.0;
  EXPECT_EQ(inner.second->GetAncestorEdge(0.1 * length, ancestor, onRoot, spec, 0, nullptr), S_OK);
  EXPECT_EQ(ancestor, root);
  EXPECT_NEAR(onRoot, 0.85 * length, 1e-6 * length);
  double onComponent = -1.0;
  EXPECT_EQ(root->GetComponent(0.85 * length, onComponent, nullptr), inner.second);
  EXPECT_NEAR(onComponent, 0.1 * length, 1e-6 * length);
  VyrQelListOfTopologicalObject parents(1);
  EXPECT_EQ(inner.first->GetParentEdges(parents), S_OK);
  EXPECT_GE(VyrQelTopLists::Find(&parents, root), 0);
  ExpectTopologySound(*box.manager);
}
