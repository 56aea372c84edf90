// Wires on a loaded box: the contour of a face as a loop, its vertices and abscissas, cutting it,
// growing a wire at either end, and comparing wires.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "BuiltTopology.h"
#include "ClosedRim.h"
#include "VyrBodyBuilder.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The edges of a face's contour, in the contour's order.
VyrQelListOfTopologicalObject ContourEdges(LoadedBox& box, int face)
{
  VyrQelListOfTopologicalObject edges(1);
  const VyrQelTopFaceContour* contour = box.faces[box.CadFace(face)]->GetFirstContour();
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    edges.Append(contour->GetEdgeAt(i));
  return edges;
}

double Distance(const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  double a[3];
  double b[3];
  first->GetCoor(a);
  second->GetCoor(b);
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

VyrQelTopEdge* Edge(const VyrQelListOfTopologicalObject& edges, int i)
{
  return static_cast<VyrQelTopEdge*>(edges.GetAt(i));
}
}  // namespace

TEST(Wire, TheContourOfAFaceIsALoopAsLongAsItsPerimeter)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const VyrQelListOfTopologicalObject edges = ContourEdges(box, 1);
  ASSERT_EQ(edges.Size(), 4);
  std::unique_ptr<VyrQelTopWire> wire(VyrQelTopWire::CreateWire(edges));
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->Check(), VyrQelTopWire::Valid);
  EXPECT_EQ(wire->GetNbEdge(), 4);
  EXPECT_EQ(wire->IsLoop(), 1);
  EXPECT_EQ(wire->GetTag(), Edge(edges, 0)->GetTag());

  // The vertices in wire order: the perimeter is the sum of the straight sides between them.
  VyrQelListOfTopologicalObject vertices(1);
  ASSERT_EQ(wire->GetAllVertices(vertices, 0), S_OK);
  ASSERT_EQ(vertices.Size(), 4);
  double perimeter = 0.0;
  for (int i = 0; i < 4; ++i)
  {
    const auto* from = static_cast<const VyrQelTopVertex*>(vertices.GetAt(i));
    const auto* to = static_cast<const VyrQelTopVertex*>(vertices.GetAt((i + 1) % 4));
    EXPECT_NEAR(wire->GetAbsc(from), i == 0 ? 0.0 : perimeter, 1e-9) << i;
    perimeter += Distance(from, to);
  }
  EXPECT_NEAR(wire->GetLength(), perimeter, 1e-9 * perimeter);
  const double side = perimeter / 2.0;
  EXPECT_TRUE(std::fabs(side - 30.0) < 1e-9 || std::fabs(side - 40.0) < 1e-9 || std::fabs(side - 50.0) < 1e-9);

  // Every edge has an orientation, and consecutive edges meet.
  for (int i = 0; i < 4; ++i)
  {
    int orientation = 0;
    EXPECT_NE(wire->GetEdge(i, &orientation), nullptr) << i;
    EXPECT_TRUE(orientation == 1 || orientation == -1) << i;
    EXPECT_EQ(wire->IsIn(Edge(edges, i)), i);
    EXPECT_EQ(wire->IsIn(static_cast<const VyrQelTopVertex*>(vertices.GetAt(i)), 0), i);
  }

  // Abscissas: 0 at the start of edge 0, the length at the end of the last edge.
  VyrQelTopEdge* edge = nullptr;
  double edgeAbscissa = -1.0;
  int orientation = 0;
  ASSERT_EQ(wire->GetAbscissa(0.0, edge, edgeAbscissa), S_OK);
  wire->GetEdge(0, &orientation);
  EXPECT_EQ(edge, Edge(edges, 0));
  EXPECT_NEAR(edgeAbscissa, orientation > 0 ? 0.0 : edge->GetLengthOnTess(), 1e-9);
  ASSERT_EQ(wire->GetAbscissa(wire->GetLength(), edge, edgeAbscissa), S_OK);
  wire->GetEdge(3, &orientation);
  EXPECT_EQ(edge, Edge(edges, 3));
  EXPECT_NEAR(edgeAbscissa, orientation > 0 ? edge->GetLengthOnTess() : 0.0, 1e-9);
  EXPECT_EQ(wire->GetAbscissa(wire->GetLength() * (1.0 + 1e-9), edge, edgeAbscissa), E_UNEXPECTED);
  double from = -1.0;
  double to = -1.0;
  EXPECT_EQ(wire->GetAbscissa(1, from, to), Edge(edges, 1));
  EXPECT_NEAR(from, Edge(edges, 0)->GetLengthOnTess(), 1e-9);
  EXPECT_NEAR(to - from, Edge(edges, 1)->GetLengthOnTess(), 1e-9);
  EXPECT_EQ(wire->GetAbscissa(4, from, to), nullptr);

  // Around a loop the first vertex has the last edge before it.
  VyrQelTopEdge* previous = nullptr;
  VyrQelTopEdge* next = nullptr;
  ASSERT_EQ(wire->GetPrevNext(static_cast<VyrQelTopVertex*>(vertices.GetAt(0)), previous, next), S_OK);
  EXPECT_EQ(previous, Edge(edges, 3));
  EXPECT_EQ(next, Edge(edges, 0));
  ASSERT_EQ(wire->GetPrevNext(static_cast<VyrQelTopVertex*>(vertices.GetAt(2)), previous, next), S_OK);
  EXPECT_EQ(previous, Edge(edges, 1));
  EXPECT_EQ(next, Edge(edges, 2));

  VyrQelListOfTopologicalObject common(1);
  wire->GetCommonVertices(wire.get(), common);
  EXPECT_EQ(common.Size(), 1);  // the loop's one extremity, once
  EXPECT_EQ(wire->IsNonManifold(), 0);
  EXPECT_EQ(wire->HasStatus(0, 0), 1);
  EXPECT_EQ(wire->IsHole(0), 0);  // the box has no free edge
  ExpectTopologySound(*box.manager);
}

TEST(Wire, CuttingALoopGivesItsTwoStretches)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const VyrQelListOfTopologicalObject edges = ContourEdges(box, 2);
  std::unique_ptr<VyrQelTopWire> wire(VyrQelTopWire::CreateWire(edges));
  ASSERT_NE(wire, nullptr);
  VyrQelListOfTopologicalObject vertices(1);
  wire->GetAllVertices(vertices, 0);
  ASSERT_EQ(vertices.Size(), 4);

  VyrQelTopWire* first = nullptr;
  VyrQelTopWire* second = nullptr;
  ASSERT_EQ(wire->CutWire(static_cast<VyrQelTopVertex*>(vertices.GetAt(0)), first, second), S_OK);
  EXPECT_EQ(first, nullptr);  // the first vertex: nothing before it
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetNbEdge(), 4);
  EXPECT_NEAR(second->GetLength(), wire->GetLength(), 1e-9);
  delete second;

  ASSERT_EQ(wire->CutWire(static_cast<VyrQelTopVertex*>(vertices.GetAt(2)), first, second), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetNbEdge(), 2);
  EXPECT_EQ(second->GetNbEdge(), 2);
  EXPECT_NEAR(first->GetLength() + second->GetLength(), wire->GetLength(), 1e-9);
  EXPECT_EQ(first->IsLoop(), 0);
  EXPECT_EQ(first->Check(), VyrQelTopWire::Valid);
  double common = 0.0;
  EXPECT_EQ(first->IsIncluded(wire.get(), &common), 1);
  EXPECT_NEAR(common, first->GetLength(), 1e-9);
  EXPECT_EQ(wire->IsIncluded(first, nullptr), 0);
  VyrQelListOfTopologicalObject shared(1);
  first->GetCommonVertices(second, shared);
  EXPECT_EQ(shared.Size(), 2);  // the two halves of a loop meet at both ends
  delete first;
  delete second;

  // A vertex of another face only: nothing starts there.
  const VyrQelListOfTopologicalObject opposite = ContourEdges(box, 1);
  VyrQelTopVertex* elsewhere = nullptr;
  for (auto& [cadVertex, vertex] : box.vertices)
    if (wire->IsIn(vertex, 0) < 0)
      elsewhere = vertex;
  ASSERT_NE(elsewhere, nullptr);
  ASSERT_EQ(wire->CutWire(elsewhere, first, second), S_OK);
  EXPECT_EQ(second, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNbEdge(), 4);
  delete first;
  EXPECT_EQ(wire->CutWire(nullptr, first, second), E_INVALIDARG);
  ExpectTopologySound(*box.manager);
}

TEST(Wire, GrowsAtItsEndOrAtTheStartOfALoneEdgeAndRefusesTheRest)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  const VyrQelListOfTopologicalObject edges = ContourEdges(box, 3);
  // b and the contour edge a at b's start vertex, c at a's far end, d the last one (it meets b's end).
  VyrQelTopEdge* b = Edge(edges, 0);
  VyrQelTopVertex* bStart = nullptr;
  VyrQelTopVertex* bEnd = nullptr;
  b->GetCurrentVertices(bStart, bEnd);
  const auto touches = [](const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start == vertex || end == vertex;
  };
  VyrQelTopEdge* a = nullptr;
  VyrQelTopEdge* d = nullptr;
  VyrQelTopEdge* c = nullptr;
  for (int i = 1; i < 4; ++i)
  {
    VyrQelTopEdge* edge = Edge(edges, i);
    if (touches(edge, bStart))
      a = edge;
    else if (touches(edge, bEnd))
      d = edge;
    else
      c = edge;
  }
  ASSERT_TRUE(a && c && d);

  // a hangs at the start of the lone edge b: b is then run the other way.
  VyrQelTopWire wire(b, 4, 1);
  EXPECT_EQ(wire.AddEdge(nullptr, 0), VyrQelTopWire::NullEdge);
  EXPECT_EQ(wire.AddEdge(b, 0), VyrQelTopWire::AlreadyInWire);
  int before = 0;
  wire.GetEdge(0, &before);
  EXPECT_EQ(before, 1);
  ASSERT_EQ(wire.AddEdge(a, 0), VyrQelTopWire::Added);
  int after = 0;
  EXPECT_EQ(wire.GetEdge(0, &after), b);
  EXPECT_EQ(after, -1);
  EXPECT_EQ(wire.Check(), VyrQelTopWire::Valid);
  EXPECT_NEAR(wire.GetLength(), a->GetLengthOnTess() + b->GetLengthOnTess(), 1e-9);
  EXPECT_NEAR(wire.GetAbsc(bStart), b->GetLengthOnTess(), 1e-9);

  // With two edges only the end grows: d touches the wire's start only.
  EXPECT_EQ(wire.AddEdge(d, 0), VyrQelTopWire::NotConnected);
  EXPECT_EQ(wire.GetNbEdge(), 2);
  ASSERT_EQ(wire.AddEdge(c, 0), VyrQelTopWire::Added);
  ASSERT_EQ(wire.AddEdge(d, 0), VyrQelTopWire::Added);
  EXPECT_EQ(wire.IsLoop(), 1);
  EXPECT_EQ(wire.Check(), VyrQelTopWire::Valid);
  const VyrQelListOfTopologicalObject other = ContourEdges(box, 4);
  EXPECT_EQ(wire.AddEdge(Edge(other, 0), 0), VyrQelTopWire::ClosedWire);

  // The same edges in the contour's order make an equal wire (of the same length, as the loop may
  // start elsewhere).
  std::unique_ptr<VyrQelTopWire> contour(VyrQelTopWire::CreateWire(edges));
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(wire.IsEqual(contour.get(), 0), 1);
  EXPECT_EQ(wire.IsEqual(&wire, 1), 1);
  EXPECT_EQ(wire.IsSame(0, edges), 1);
  const VyrQelTopWire copy(wire);
  EXPECT_EQ(copy.IsEqual(&wire, 0), 1);
  EXPECT_EQ(copy.GetLength(), wire.GetLength());
  std::unique_ptr<VyrQelTopWire> clone(wire.Clone(1, 0));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetNbEdge(), 4);
  EXPECT_EQ(VyrQelTopWire(nullptr, 0, 0).GetTag(), kVyrQelTopWireNoTag);
  EXPECT_EQ(VyrQelTopWire(nullptr, 0, 0).Check(), VyrQelTopWire::NoEdge);
  EXPECT_EQ(box.manager->IsKeyReserved(VyrQelTopologicalDimension::Edge), 0);
  ExpectTopologySound(*box.manager);
}

// Once one of the two vertices of the hole's circle goes, the circle is one closed edge. A wire of
// it is a loop run along the edge, and takes no further edge; a list that starts with it makes no
// wire.
TEST(Wire, AWireOfOneClosedEdgeIsALoopThatTakesNoFurtherEdge)
{
  VyrTestClosedRim hole;
  ASSERT_NE(hole.rim, nullptr);
  VyrTestBuiltTopology& plate = hole.plate;
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* circle = nullptr;
  VyrQelTopEdge* side = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!edge->IsActive() || !start || !end)
      continue;
    if (start == end)
      circle = edge;
    else if (!side)
      side = edge;
  }
  ASSERT_TRUE(circle && side);

  VyrQelTopWire wire(circle, 2, 1);
  EXPECT_EQ(wire.IsLoop(), 1);
  int orientation = 0;
  EXPECT_EQ(wire.GetEdge(0, &orientation), circle);
  EXPECT_EQ(orientation, 1);
  const double length = wire.GetLength();
  EXPECT_EQ(wire.AddEdge(side, 0), VyrQelTopWire::LoneEdgeClosed);
  EXPECT_EQ(wire.GetNbEdge(), 1);
  EXPECT_EQ(wire.GetLength(), length);

  VyrQelListOfTopologicalObject edges;
  edges.Append(circle);
  edges.Append(side);
  EXPECT_EQ(VyrQelTopWire::CreateWire(edges), nullptr);
}

TEST(Wire, TheEdgesBetweenTwoOppositeFacesLinkTheirContours)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  // Two faces of the box without a common vertex are opposite; four edges join their contours.
  std::unique_ptr<VyrQelTopWire> first(VyrQelTopWire::CreateWire(ContourEdges(box, 1)));
  ASSERT_NE(first, nullptr);
  for (int face = 2; face <= 6; ++face)
  {
    std::unique_ptr<VyrQelTopWire> second(VyrQelTopWire::CreateWire(ContourEdges(box, face)));
    ASSERT_NE(second, nullptr);
    VyrQelListOfTopologicalObject shared(1);
    VyrQelListOfTopologicalObject firstVertices(1);
    first->GetAllVertices(firstVertices, 0);
    bool touching = false;
    for (const VyrQelTopologicalObject* vertex : firstVertices)
      touching = touching || second->IsIn(static_cast<const VyrQelTopVertex*>(vertex), 0) >= 0;
    VyrQelListOfTopologicalObject links(1);
    ASSERT_EQ(first->GetConnectedEdgesTo(second.get(), links), S_OK);
    if (!touching)
      EXPECT_EQ(links.Size(), 4) << face;
    else
      EXPECT_EQ(links.Size(), 2) << face;  // the two sides of the neighbour that leave the first face
  }
  EXPECT_EQ(box.manager->IsKeyReserved(VyrQelTopologicalDimension::Vertex), 0);
  ExpectTopologySound(*box.manager);
}

// Three fins on one edge: a wire along that edge is non-manifold, one along a fin's outer edge is not.
TEST(Wire, AWireAlongAnEdgeOfThreeFacesIsNonManifold)
{
  LoadedBox fins(VyrBodyBuilder::PolygonSheets({
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
      {{0, 0, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}},
  }));
  ASSERT_TRUE(fins.Built());
  VyrQelTopEdge* spine = nullptr;
  VyrQelTopEdge* rim = nullptr;
  for (auto& [cadEdge, edge] : fins.edges)
    (edge->GetDegree(0) > 2 ? spine : rim) = edge;
  ASSERT_TRUE(spine && rim);
  EXPECT_EQ(spine->GetDegree(0), 3);
  const VyrQelTopWire alongSpine(spine, 1, 1);
  const VyrQelTopWire alongRim(rim, 1, 1);
  EXPECT_EQ(alongSpine.IsNonManifold(), 1);
  EXPECT_EQ(alongRim.IsNonManifold(), 0);
  ExpectTopologySound(*fins.manager);
}
