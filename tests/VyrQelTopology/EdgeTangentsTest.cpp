// Tangents, side normals and angles of edges at their vertices, on a loaded box whose corners meet
// three perpendicular edges; the vertices ahead of a corner and the edges aligned beyond one.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "BuiltTopology.h"
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopDomain.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopMath.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace
{
// The unit vector from the edge's first vertex to its second, from the CAD points.
VyrMathVector Direction(const VyrEdge* cadEdge)
{
  double a[3];
  double b[3];
  cadEdge->GetVertex(0)->GetPoint(a);
  cadEdge->GetVertex(1)->GetPoint(b);
  VyrMathVector d = VyrMathVector(b) - VyrMathVector(a);
  return d * (1.0 / d.Norm());
}
}  // namespace

TEST(EdgeTangents, TangentsPointOutOfTheEdgeAndFailuresAreReported)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  auto [cadEdge, edge] = *box.edges.begin();
  VyrQelTopVertexTopo* start = box.vertices[cadEdge->GetVertex(0)];
  VyrQelTopVertexTopo* end = box.vertices[cadEdge->GetVertex(1)];
  const VyrMathVector along = Direction(cadEdge);
  const double size = edge->GetLengthOnTess();

  double tangent[3];
  ASSERT_EQ(VyrQelTopMath::GetEdgeTangent(edge, start, size, tangent), S_OK);
  EXPECT_NEAR(VyrMathVector(tangent) * along, -1.0, 1e-9);
  ASSERT_EQ(VyrQelTopMath::GetEdgeTangent(edge, end, size, tangent), S_OK);
  EXPECT_NEAR(VyrMathVector(tangent) * along, 1.0, 1e-9);

  // A vertex of no end of the edge, and missing arguments.
  VyrQelTopVertexTopo* other = nullptr;
  for (auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end)
      other = vertex;
  EXPECT_EQ(VyrQelTopMath::GetEdgeTangent(edge, other, size, tangent), E_FAIL);
  EXPECT_EQ(VyrQelTopMath::GetEdgeTangent(nullptr, start, size, tangent), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopMath::GetEdgeTangent(edge, nullptr, size, tangent), E_INVALIDARG);

  // Without its tessellated curve the edge has no tangent: that is a failure, not a zero answer.
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  curve->AddRef();
  edge->SetTessellation(nullptr, 0);
  EXPECT_TRUE(FAILED(VyrQelTopMath::GetEdgeTangent(edge, start, size, tangent)));
  EXPECT_TRUE(FAILED(VyrQelTopMath::GetEdgeTangent(edge, end, size, tangent)));
  edge->SetTessellation(curve, 0);
  ASSERT_EQ(VyrQelTopMath::GetEdgeTangent(edge, end, size, tangent), S_OK);
  ExpectTopologySound(*box.manager);
}

TEST(EdgeTangents, AnglesBetweenEdgesAndNormalsOfTheirSides)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  auto [cadEdge, edge] = *box.edges.begin();
  VyrQelTopVertexTopo* start = box.vertices[cadEdge->GetVertex(0)];
  VyrQelTopVertexTopo* end = box.vertices[cadEdge->GetVertex(1)];
  const double distance = edge->GetLengthOnTess() / 5.0;

  // An edge continues itself straight from one end to the other; it folds back onto itself at one end.
  EXPECT_NEAR(VyrQelTopMath::GetAngleBetween2Edges(edge, end, edge, start, distance), 0.0, 1e-9);
  EXPECT_NEAR(VyrQelTopMath::GetAngleBetween2Edges(edge, start, edge, start, distance), std::numbers::pi,
              1e-9);

  // Every other edge at the start meets the edge at a right angle.
  int perpendicular = 0;
  for (auto& [otherCad, other] : box.edges)
  {
    if (other == edge)
      continue;
    for (int k = 0; k < 2; ++k)
      if (box.vertices[otherCad->GetVertex(k)] == start)
      {
        EXPECT_NEAR(VyrQelTopMath::GetAngleBetween2Edges(edge, start, other, start, distance),
                    0.5 * std::numbers::pi, 1e-9);
        ++perpendicular;
      }
  }
  EXPECT_EQ(perpendicular, 2);
  VyrQelTopVertexTopo* away = nullptr;
  for (auto& [cadVertex, vertex] : box.vertices)
    if (vertex != start && vertex != end)
      away = vertex;
  EXPECT_EQ(VyrQelTopMath::GetAngleBetween2Edges(edge, away, edge, start, distance), -1.0);
  EXPECT_EQ(VyrQelTopMath::GetAngleBetween2Edges(nullptr, start, edge, start, distance), -1.0);

  // The two faces along a box edge are perpendicular; both normals are unit vectors across the edge.
  double first[3];
  double second[3];
  ASSERT_EQ(VyrQelTopMath::GetEdgePlaneNormals(edge, start, first, second), S_OK);
  const VyrMathVector along = Direction(cadEdge);
  EXPECT_NEAR(VyrMathVector(first).Norm(), 1.0, 1e-9);
  EXPECT_NEAR(VyrMathVector(second).Norm(), 1.0, 1e-9);
  EXPECT_NEAR(VyrMathVector(first) * VyrMathVector(second), 0.0, 1e-9);
  EXPECT_NEAR(VyrMathVector(first) * along, 0.0, 1e-9);
  EXPECT_EQ(VyrQelTopMath::GetEdgePlaneNormals(edge, away, first, second), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopMath::GetEdgePlaneNormals(edge, start, nullptr, second), E_INVALIDARG);
  ExpectTopologySound(*box.manager);
}

namespace
{
VyrQelTopVertex* CornerAt(LoadedBox& box, double x, double y, double z)
{
  for (const auto& [cadVertex, vertex] : box.vertices)
  {
    double xyz[3];
    vertex->GetCoor(xyz);
    if (std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-9)
      return vertex;
  }
  return nullptr;
}
}  // namespace

// From the box's corner at the origin towards the opposite corner, every other corner lies ahead;
// of two joined by an edge only the nearer stays, which leaves the three neighbours. Along an edge
// the box holds its far end; the edge prolonging an edge beyond the box is none.
TEST(EdgeTangents, VerticesAheadOfACornerAndTheEdgeAlignedBeyondIt)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  for (VyrQelTopVertex* vertex = box.manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    vertex->SetActive();
  VyrQelTopVertex* origin = CornerAt(box, 0.0, 0.0, 0.0);
  ASSERT_NE(origin, nullptr);
  const double diagonal[3] = {1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0)};
  VyrQelListOfTopologicalObject ahead;
  ASSERT_EQ(VyrQelTopMath::GetVerticesInBox(origin, diagonal, 0.5, 25.0, ahead), S_OK);
  EXPECT_EQ(ahead.Size(), 3);
  for (VyrQelTopVertex* neighbour :
       {CornerAt(box, 10.0, 0.0, 0.0), CornerAt(box, 0.0, 20.0, 0.0), CornerAt(box, 0.0, 0.0, 30.0)})
    EXPECT_GE(ahead.Locate(neighbour), 1);

  const double alongX[3] = {1.0, 0.0, 0.0};
  ASSERT_EQ(VyrQelTopMath::GetVerticesInBox(origin, alongX, std::cos(std::numbers::pi / 12.0), 12.0, ahead), S_OK);
  ASSERT_EQ(ahead.Size(), 1);
  EXPECT_EQ(ahead.GetFastAt(0), CornerAt(box, 10.0, 0.0, 0.0));
  EXPECT_EQ(VyrQelTopMath::GetVerticesInBox(origin, alongX, 0.5, 0.0, ahead), E_FAIL);

  // Beyond the edge from the origin to (10, 0, 0) nothing goes on along x.
  VyrQelTopVertex* far = CornerAt(box, 10.0, 0.0, 0.0);
  VyrQelTopEdge* edge = nullptr;
  for (const auto& [cadEdge, each] : box.edges)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    each->GetCurrentVertices(a, b);
    if ((a == origin && b == far) || (a == far && b == origin))
      edge = each;
  }
  ASSERT_NE(edge, nullptr);
  VyrQelTopVertex* found = origin;
  VyrQelTopEdge* aligned = edge;
  EXPECT_EQ(VyrQelTopMath::GetAlignedEdge(far, edge, 12.0, found, aligned), S_OK);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(aligned, nullptr);
  EXPECT_EQ(VyrQelTopMath::GetAlignedEdge(CornerAt(box, 0.0, 20.0, 0.0), edge, 12.0, found, aligned), E_FAIL);
}

// Across the bottom of a loaded box, from one corner to the opposite one, the path meets no edge;
// from that corner to the top's far corner the path runs through the corners between, which block
// nothing.
TEST(EdgeTangents, ADirectPathCrossesNoActiveEdge)
{
  VyrLoadedTopology loaded(VyrTestBodies::Box());
  ASSERT_EQ(loaded.loaded, S_OK);
  loaded.DomainsOnFaces();
  const auto corner = [&](double x, double y, double z) -> VyrQelTopVertex* {
    for (VyrQelTopVertex* vertex = loaded.Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      double xyz[3];
      vertex->GetCoor(xyz);
      if (std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-9)
        return vertex;
    }
    return nullptr;
  };
  VyrQelTopVertex* origin = corner(0.0, 0.0, 0.0);
  VyrQelTopVertex* across = corner(10.0, 20.0, 0.0);
  VyrQelTopVertex* far = corner(10.0, 20.0, 30.0);
  ASSERT_NE(origin, nullptr);
  ASSERT_NE(across, nullptr);
  ASSERT_NE(far, nullptr);
  double point[3] = {-1.0, -1.0, -1.0};
  EXPECT_TRUE(VyrQelTopMath::IsDirectPath(origin, across, point, 0.01));
  EXPECT_TRUE(VyrQelTopMath::IsDirectPath(origin, far, point, 0.01));
  EXPECT_FALSE(VyrQelTopMath::IsDirectPath(nullptr, far, point, 0.01));
}

// The wire's arc leaves the segment's end tangentially: it prolongs the segment there, and nothing
// prolongs it beyond a bound of deviation that no edge reaches.
TEST(EdgeTangents, TheArcProlongsTheSegmentOfTheWire)
{
  LoadedBox wire(VyrTestBodies::Wire());
  ASSERT_TRUE(wire.Built());
  ASSERT_NE(wire.manager->GetMeshSpecs(), nullptr);
  VyrQelTopEdge* segment = nullptr;
  VyrQelTopEdge* arc = nullptr;
  for (const auto& [cadEdge, edge] : wire.edges)
    (std::fabs(edge->GetLengthOnTess() - 50.0) < 0.5 ? segment : arc) = edge;
  ASSERT_NE(segment, nullptr);
  ASSERT_NE(arc, nullptr);
  VyrQelTopVertex* junction = CornerAt(wire, 50.0, 0.0, 0.0);
  ASSERT_NE(junction, nullptr);
  VyrQelListOfTopologicalObject work;
  VyrQelListOfTopologicalObject result;
  VyrQelTopMath::SearchProlongEdge(junction, segment, 0, 0.9 * std::numbers::pi, work, result);
  ASSERT_EQ(result.Size(), 1);
  EXPECT_EQ(result.GetFastAt(0), arc);
  EXPECT_EQ(work.Size(), 2);
  // Already in the result, the arc is not given again.
  VyrQelTopMath::SearchProlongEdge(junction, segment, 0, 0.9 * std::numbers::pi, work, result);
  EXPECT_EQ(result.Size(), 1);
}

// A lens between two circular arcs is measured by projecting each arc's points on the other: a thin
// one gives its gap at the middle; in a thick one the first distance past three topology sizes is
// answered at once, as it is thick anyway. A lens shorter than two and a half topology sizes is
// measured by the heights from its tips to the middles of its arcs. A lens opening wider than 45
// degrees at its tips, or a domain of four sides, is none.
TEST(EdgeTangents, ALensIsMeasuredByItsThickness)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double gap;                 // 0: no lens
    double topologySize = 0.0;  // when set, the size the lens is measured against
  };
  const Case cases[] = {
      {"thin lens", VyrBodyBuilder::Lens(30.0, 0.6), 0.6},
      {"short lens", VyrBodyBuilder::Lens(10.0, 1.0), 1.0, 5.0},
      {"thick lens", VyrBodyBuilder::Lens(30.0, 4.0), 4.0},
      {"wide tips", VyrBodyBuilder::Lens(30.0, 10.0), 0.0},
      {"four sides", VyrBodyBuilder::Rectangle(30.0, 4.0), 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(c.body, 5.0);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = nullptr;
    for (VyrQelTopologicalObject* object = part.Manager().GetFirstDomain(); object; object = object->GetNext())
      if (object->IsActive())
        domain = static_cast<VyrQelTopDomain*>(object);
    ASSERT_NE(domain, nullptr);
    if (c.topologySize > 0.0)
      part.Manager().GetMeshSpecs()->SetDebugTopologySize(c.topologySize);
    const double far = 3.0 * part.Manager().GetMeshSpecs()->GetMaxSize();
    const double thickness = VyrQelTopMath::IsALens(domain);
    if (c.gap == 0.0)
      EXPECT_EQ(thickness, -1.0);
    else if (c.gap < far)
      EXPECT_NEAR(thickness, c.gap, 0.05 * c.gap);
    else
    {
      EXPECT_GT(thickness, far);
      EXPECT_LE(thickness, c.gap);
    }
  }
  EXPECT_EQ(VyrQelTopMath::IsALens(nullptr), -1.0);
  // An active domain outside any topology has no support to measure a lens on.
  VyrQelTopDomain* lone = new VyrQelTopDomain(nullptr, nullptr, Mask(VyrQelTopStatus::Active));
  EXPECT_EQ(VyrQelTopMath::IsALens(lone), -1.0);
  delete lone;
}

// Across a plate of two faces the diagonal meets the edge between them half-way up: that edge
// blocks the way, and the point where the way meets it is given. Once the edge is inactive the
// two faces make one domain and the way is direct.
TEST(EdgeTangents, AnActiveEdgeAcrossTheWayBlocksItWhereItIsMet)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* start = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* end = VertexAt(manager, 60.0, 30.0);
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_TRUE(start && end && inner);
  double point[3] = {-1.0, -1.0, -1.0};
  EXPECT_FALSE(VyrQelTopMath::IsDirectPath(start, end, point, 0.5));
  EXPECT_NEAR(point[0], 30.0, 1e-6);
  EXPECT_NEAR(point[1], 15.0, 0.5);
  EXPECT_NEAR(point[2], 0.0, 1e-6);

  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  EXPECT_TRUE(VyrQelTopMath::IsDirectPath(start, end, point, 0.5));
  ExpectTopologySound(manager);
}
