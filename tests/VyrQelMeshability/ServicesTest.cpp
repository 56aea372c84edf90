// The meshability services measured on a box of one region: material and corner angles, the turning
// of a face's loop, the regions and uses around an edge, and wires read from the meshability tags.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrVolume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;

// The edges of a domain's outer loop, in walking order.
std::vector<VyrQelTopEdge*> LoopEdges(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopEdge*> edges;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  const auto* contour = static_cast<const VyrQelTopContour*>(contours.GetAt(0));
  for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    edges.push_back(contour->GetComponentAt(i)->GetEdge());
  return edges;
}

VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  return first == vertex ? second : first;
}

// The end that two edges have in common, or null.
VyrQelTopVertex* SharedVertexOf(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
{
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  VyrQelTopVertex* others[2] = {nullptr, nullptr};
  first->GetCurrentVertices(ends[0], ends[1]);
  second->GetCurrentVertices(others[0], others[1]);
  for (VyrQelTopVertex* end : ends)
    if (end && (end == others[0] || end == others[1]))
      return end;
  return nullptr;
}

std::unique_ptr<VyrQelTopWire> WireOf(const std::vector<VyrQelTopEdge*>& edges)
{
  auto wire = std::make_unique<VyrQelTopWire>(edges.front(), 4, 1);
  for (std::size_t i = 1; i < edges.size(); ++i)
    EXPECT_EQ(wire->AddEdge(edges[i], 0), VyrQelTopWire::Added);
  return wire;
}

class BoxServices : public ::testing::Test
{
protected:
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};

  void SetUp() override
  {
    ASSERT_EQ(box.built, S_OK);
    ASSERT_NE(box.Region(), nullptr);
    ASSERT_EQ(box.Edges().size(), 12u);
    ASSERT_EQ(box.Domains().size(), 6u);
  }
};
}  // namespace

TEST_F(BoxServices, EveryEdgeOpensARightAngleOfMaterialAndTheCacheKeepsIt)
{
  VyrQelMapPtrToDouble cache;
  for (VyrQelTopEdge* edge : box.Edges())
  {
    double angle = -1.0;
    ASSERT_EQ(VyrQelMsbServices::GetMaterialAngle(edge, box.Region(), angle, cache, 1), S_OK);
    EXPECT_NEAR(angle, kPi / 2.0, 1e-9);
    double again = -1.0;
    ASSERT_EQ(VyrQelMsbServices::GetMaterialAngle(edge, box.Region(), again, cache, 1), S_OK);
    EXPECT_EQ(again, angle);
  }
  EXPECT_EQ(cache.Count(), 12);

  double angle = 0.0;
  EXPECT_EQ(VyrQelMsbServices::GetMaterialAngle(nullptr, box.Region(), angle, cache, 1), E_INVALIDARG);
  EXPECT_EQ(VyrQelMsbServices::GetMaterialAngle(box.Edges().front(), nullptr, angle, cache, 1), E_INVALIDARG);
}

TEST_F(BoxServices, FaceAndDomainCornersAreRightAnglesAndALoopTurnsThreeQuarters)
{
  for (VyrQelTopDomain* domain : box.Domains())
  {
    const std::vector<VyrQelTopEdge*> loop = LoopEdges(domain);
    ASSERT_EQ(loop.size(), 4u);
    for (VyrQelTopEdge* edge : loop)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      double inDomain = -1.0;
      ASSERT_EQ(VyrQelMsbServices::GetDomainCornerAngle(start, domain, box.Region(), inDomain), S_OK);
      EXPECT_NEAR(inDomain, kPi / 2.0, 1e-6);
      for (void* face : domain->GetFaces())
      {
        double inFace = -1.0;
        ASSERT_EQ(VyrQelMsbServices::GetFaceCornerAngle(start, static_cast<VyrQelTopFace*>(face), inFace), S_OK);
        EXPECT_NEAR(inFace, kPi / 2.0, 1e-6);
      }
    }
    // Three corners of a right angle, as the wire joins its last edge to its first by no term.
    double turning = -1.0;
    ASSERT_EQ(VyrQelMsbServices::GetTurningAngle(WireOf(loop).get(), turning), S_OK);
    EXPECT_NEAR(turning, 1.5 * kPi, 1e-6);
  }
  double angle = 0.0;
  EXPECT_EQ(VyrQelMsbServices::GetTurningAngle(nullptr, angle), E_UNEXPECTED);
  EXPECT_EQ(VyrQelMsbServices::GetFaceCornerAngle(nullptr, box.Faces().front(), angle), E_FAIL);
}

TEST_F(BoxServices, AnEdgeHasTwoUsesInItsRegionAndItsDomainsShareOnlyIt)
{
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    VyrQelMsbServices::GetEdgeUse(edge, box.Region(), first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->GetDomain(), second->GetDomain());
    // The faces of a box are flat across every edge.
    double curvature = -1.0;
    ASSERT_EQ(VyrQelMsbServices::GetSurfCurvatureNormalToEdge(first, box.Region(), 0.5, curvature), S_OK);
    EXPECT_NEAR(curvature, 0.0, 1e-9);

    VyrQelListOfTopologicalObject shared;
    ASSERT_EQ(VyrQelMsbServices::GetSharedEdgesByDomains(edge, box.Region(), shared), S_OK);
    ASSERT_EQ(shared.Size(), 1);
    EXPECT_EQ(shared.GetAt(0), edge);

    VyrQelListOfTopologicalObject regions;
    VyrQelMsbServices::GetRegions(edge, regions);
    ASSERT_EQ(regions.Size(), 1);
    EXPECT_EQ(regions.GetAt(0), box.Region());
    EXPECT_TRUE(VyrQelMsbServices::BoundExteriorDomainsOnly(edge));
  }
  // A box alone shares no domain with another region.
  EXPECT_EQ(VyrQelMsbServices::GetNumSharedDomains(box.Region()), 0);
  EXPECT_EQ(VyrQelMsbServices::GetOtherRegion(box.Domains().front(), box.Region()), nullptr);
}

TEST_F(BoxServices, WiresCopyReverseAndMeasureAlongTheirEdges)
{
  const std::vector<VyrQelTopEdge*> loop = LoopEdges(box.Domains().front());
  const std::unique_ptr<VyrQelTopWire> two = WireOf({loop[0], loop[1]});
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  two->GetCurrentVertices(start, end);
  const double length = loop[0]->GetLength(0) + loop[1]->GetLength(0);

  EXPECT_NEAR(VyrQelMsbServices::GetWireLength(two.get(), start, end), length, 1e-9);
  EXPECT_EQ(VyrQelMsbServices::GetWireLength(two.get(), end, start), -1.0);

  const std::unique_ptr<VyrQelTopWire> reversed(VyrQelMsbServices::BuildWire(two.get(), end));
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(reversed->GetEdge(0, nullptr), loop[1]);
  EXPECT_TRUE(VyrQelMsbServices::SameWire(two.get(), reversed.get()));
  EXPECT_NEAR(VyrQelMsbServices::GetWireLength(reversed.get(), end, start), length, 1e-9);
  EXPECT_EQ(VyrQelMsbServices::GetOrientedWire(two.get(), start), two.get());
  // Oriented from its end, the wire is a reversed copy that the caller owns; from a vertex at neither
  // end there is no copy, but a wire of one edge is always its own orientation.
  const std::unique_ptr<VyrQelTopWire> oriented(VyrQelMsbServices::GetOrientedWire(two.get(), end));
  ASSERT_NE(oriented, nullptr);
  ASSERT_NE(oriented.get(), two.get());
  ASSERT_EQ(oriented->GetNbEdge(), 2);
  EXPECT_EQ(oriented->GetEdge(0, nullptr), loop[1]);
  EXPECT_EQ(oriented->GetEdge(1, nullptr), loop[0]);
  VyrQelTopVertex* orientedStart = nullptr;
  VyrQelTopVertex* orientedEnd = nullptr;
  oriented->GetCurrentVertices(orientedStart, orientedEnd);
  EXPECT_EQ(orientedStart, end);
  EXPECT_EQ(orientedEnd, start);
  VyrQelTopVertex* middle = SharedVertexOf(loop[0], loop[1]);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(VyrQelMsbServices::GetOrientedWire(two.get(), middle), nullptr);
  EXPECT_EQ(VyrQelMsbServices::BuildWire(two.get(), middle), nullptr);
  const std::unique_ptr<VyrQelTopWire> one = WireOf({loop[0]});
  EXPECT_EQ(VyrQelMsbServices::GetOrientedWire(one.get(), OtherEnd(loop[0], start)), one.get());
  // An open wire has no closed form.
  EXPECT_EQ(VyrQelMsbServices::BuildClosedWire(two.get(), start), nullptr);

  // A walk along one edge to its far end is that edge.
  const std::unique_ptr<VyrQelTopWire> walked(VyrQelMsbServices::BuildWire(start, loop[0], OtherEnd(loop[0], start)));
  ASSERT_NE(walked, nullptr);
  EXPECT_EQ(walked->GetNbEdge(), 1);
  EXPECT_EQ(VyrQelMsbServices::BuildWire(start, loop[0], nullptr), nullptr);
  // A walk to a farther corner goes on from edge to edge: when it arrives, the wire starts with the
  // first edge and is a chain of distinct edges from the start to that corner; the walk always ends.
  int arrived = 0;
  for (VyrQelTopVertex* target : box.Active(box.Manager().GetFirstVertex()))
  {
    if (target == start || target == OtherEnd(loop[0], start))
      continue;
    const std::unique_ptr<VyrQelTopWire> chain(VyrQelMsbServices::BuildWire(start, loop[0], target));
    if (!chain)
      continue;
    ++arrived;
    ASSERT_GE(chain->GetNbEdge(), 2);
    EXPECT_EQ(chain->GetEdge(0, nullptr), loop[0]);
    VyrQelTopVertex* at = start;
    std::vector<VyrQelTopEdge*> seen;
    for (int i = 0; i < chain->GetNbEdge(); ++i)
    {
      VyrQelTopEdge* edge = chain->GetEdge(i, nullptr);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), edge), 0);
      seen.push_back(edge);
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      ASSERT_TRUE(a == at || b == at) << "edge " << i << " does not go on from the one before";
      at = a == at ? b : a;
    }
    EXPECT_EQ(at, target);
  }
  EXPECT_GE(arrived, 1);

  // A closed loop restarts at a vertex and keeps its edges.
  const std::unique_ptr<VyrQelTopWire> closed = WireOf(loop);
  const std::unique_ptr<VyrQelTopWire> restarted(VyrQelMsbServices::BuildClosedWire(closed.get(), end));
  ASSERT_NE(restarted, nullptr);
  EXPECT_TRUE(VyrQelMsbServices::SameWire(closed.get(), restarted.get()));
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  restarted->GetCurrentVertices(first, last);
  EXPECT_EQ(first, end);
}

TEST_F(BoxServices, WireBlocksOfTheTagsAreReadAndBadCountsRefused)
{
  const std::vector<VyrQelTopEdge*> loop = LoopEdges(box.Domains().front());
  const int a = static_cast<int>(loop[0]->GetTag());
  const int b = static_cast<int>(loop[1]->GetTag());

  VyrRawCollint tags{2, a, b, 99};
  int cursor = 1;
  const std::unique_ptr<VyrQelTopWire> read(VyrQelMsbServices::BuildWireFromTags(&box.Manager(), tags, cursor));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetNbEdge(), 2);
  EXPECT_EQ(cursor, 4);
  cursor = 1;
  EXPECT_EQ(VyrQelMsbServices::IncrementWireMeshabilityTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, 4);

  // Counts below one, past the list's end or huge, and tags naming nothing: no wire, no skip.
  const std::vector<VyrRawCollint> refused = {
    {0, a},          {-1000, a, b}, {3, a, b},      {2147483647, a},
    {2, a, 0},       {2, a, -1000}, {1, 1 << 30},   {},
  };
  for (const VyrRawCollint& bad : refused)
  {
    SCOPED_TRACE(bad.Size() ? bad[1] : 0);
    cursor = 1;
    EXPECT_EQ(VyrQelMsbServices::BuildWireFromTags(&box.Manager(), bad, cursor), nullptr);
    cursor = 1;
    const bool countFits = bad.Size() >= 1 && bad[1] >= 1 && bad[1] <= bad.Size() - 1;
    EXPECT_EQ(SUCCEEDED(VyrQelMsbServices::IncrementWireMeshabilityTags(bad, cursor)), countFits);
    EXPECT_GE(cursor, 1);
  }
}

TEST(MsbServices, RevolutionAxesAreSimilarWhenParallelAndThroughOneLine)
{
  struct Case
  {
    double axis2[3];
    double point2[3];
    bool similar;
  };
  const double axis1[3] = {0.0, 0.0, 1.0};
  const double point1[3] = {0.0, 0.0, 0.0};
  const Case cases[] = {
    {{0.0, 0.0, -1.0}, {0.0, 0.0, 5.0}, true},  // reversed axis, a point further on it
    {{0.0, 0.0, 1.0}, {0.0, 0.0, 0.0}, true},   // the same point
    {{0.0, 0.0, -1.0}, {1.0, 0.0, 0.0}, false}, // parallel, beside the axis
    {{1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, false},  // crossing axes
  };
  for (const Case& c : cases)
    EXPECT_EQ(VyrQelMsbServices::SimilarRevolutionData(axis1, point1, c.axis2, c.point2, 1e-6, 1e-6), c.similar);
}

TEST_F(BoxServices, TheBoundaryEdgesAndTheVolumeOfTheBoxAreFoundFromItsTopology)
{
  // Each edge bounds two of the six faces and is listed once for each.
  VyrQelListOfTopologicalObject boundary;
  ASSERT_EQ(VyrQelMsbServices::GetManifoldBndrEdges(box.Region(), nullptr, boundary), S_OK);
  EXPECT_EQ(boundary.Size(), 24);

  const std::vector<VyrQelTopEdge*> loop = LoopEdges(box.Domains().front());
  const std::unique_ptr<VyrQelTopWire> wire = WireOf(loop);
  const std::unique_ptr<VyrQelTopWire> external(VyrQelMsbServices::GetExternalWire(wire.get()));
  ASSERT_NE(external, nullptr);
  EXPECT_TRUE(VyrQelMsbServices::SameWire(wire.get(), external.get()));

  // A corner of the loop lies on the loop.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  loop[1]->GetCurrentVertices(start, end);
  VyrQelTopEdge* closest = nullptr;
  double parameter = -1.0;
  double distance = -1.0;
  ASSERT_EQ(VyrQelMsbServices::GetClosestPointOnEdge(wire.get(), start, closest, parameter, distance), S_OK);
  EXPECT_NEAR(distance, 0.0, 1e-9);

  VyrListPtrVyrCell volumes;
  ASSERT_TRUE(SUCCEEDED(VyrQelMsbServices::GetAllVolumesFromTopologicalObject(loop[0], volumes)));
  ASSERT_EQ(volumes.Size(), 1);
  EXPECT_EQ(volumes[1], static_cast<VyrCell*>(box.Region()->GetVolume()->GetVyrVolume()));
}

TEST_F(BoxServices, GeometricCellsAreFoundInTheTopologyAndMustMakeUpWholeDomains)
{
  VyrQelTopManager& manager = box.Manager();
  VyrBody* body = box.base.body.operator->();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body, path), S_OK);

  // The volume lists its twelve edges and eight corners once each. A unique list that holds an
  // edge the key has not marked refuses it, and the walk fails.
  for (const bool prefilled : {false, true})
  {
    SCOPED_TRACE(prefilled ? "prefilled" : "empty");
    VyrQelListOfTopologicalObject edges(1);
    VyrQelListOfTopologicalObject vertices(1);
    if (prefilled)
      edges.Append(box.Edges().front());
    manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
    manager.SetKeyReserved(VyrQelTopologicalDimension::Vertex);
    const HRESULT listed = VyrQelMsbServices::GetAllTopologicalObjectsFromVolume(&manager, path,
                                                                                 body->GetCell(3, 1), edges, vertices);
    manager.SetKeyReleased(VyrQelTopologicalDimension::Vertex);
    manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);
    if (prefilled)
    {
      EXPECT_EQ(listed, E_OUTOFMEMORY);
      continue;
    }
    EXPECT_EQ(listed, S_OK);
    EXPECT_EQ(edges.Size(), 12);
    EXPECT_EQ(vertices.Size(), 8);
  }
  VyrQelListOfTopologicalObject edges(1);
  VyrQelListOfTopologicalObject vertices(1);
  EXPECT_EQ(VyrQelMsbServices::GetAllTopologicalObjectsFromVolume(&manager, path, nullptr, edges, vertices),
            E_INVALIDARG);

  // Faces: all six give the six domains; an edge among them, or none of them in the topology, fails.
  VyrListPtrVyrCell faces;
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
    faces.Append(body->GetCell(2, i));
  VyrQelListOfTopologicalObject domains(1);
  EXPECT_EQ(VyrQelMsbServices::GetTopDomainsFromVyrFaces(&manager, path, faces, domains), S_OK);
  EXPECT_EQ(domains.Size(), 6);
  EXPECT_EQ(VyrQelMsbServices::GetTopDomainsFromVyrFaces(&manager, path, VyrListPtrVyrCell(), domains), S_OK);
  EXPECT_EQ(VyrQelMsbServices::GetTopDomainsFromVyrFaces(&manager, nullptr, faces, domains), E_INVALIDARG);
  VyrListPtrVyrCell mixed;
  mixed.Append(body->GetCell(2, 1));
  mixed.Append(body->GetCell(1, 1));
  EXPECT_EQ(VyrQelMsbServices::GetTopDomainsFromVyrFaces(&manager, path, mixed, domains), E_FAIL);
  EXPECT_EQ(domains.Size(), 6);

  // The geometric edges of a face's loop give that loop as one wire; a face among them gives none.
  const std::vector<VyrQelTopEdge*> loop = LoopEdges(box.Domains().front());
  VyrListPtrVyrCell loopCells;
  for (VyrQelTopEdge* edge : loop)
    loopCells.Append(edge->GetVyrCell(0.0));
  const std::unique_ptr<VyrQelTopWire> wire(VyrQelMsbServices::GetTopWireFromVyrEdges(&manager, path, loopCells));
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(VyrQelMsbServices::SameWire(wire.get(), WireOf(loop).get()));
  loopCells.Append(body->GetCell(2, 1));
  EXPECT_EQ(VyrQelMsbServices::GetTopWireFromVyrEdges(&manager, path, loopCells), nullptr);
  EXPECT_EQ(VyrQelMsbServices::GetTopWireFromVyrEdges(&manager, path, VyrListPtrVyrCell()), nullptr);
  path->Release();
}

TEST_F(BoxServices, AnUnmeshedBoxHasNoMeshStateAndNoCapturedFaces)
{
  EXPECT_FALSE(VyrQelMsbServices::IsMeshed(box.Region()));
  EXPECT_FALSE(VyrQelMsbServices::IsTetPyrMeshed(box.Region()));
  EXPECT_FALSE(VyrQelMsbServices::IsTetPyrMeshed(nullptr));
  EXPECT_FALSE(VyrQelMsbServices::IsMapMeshPattern2D(box.Domains().front()));
  VyrQelListOfTopologicalObject captured;
  EXPECT_EQ(VyrQelMsbServices::GetDomainsWithFaceCaptureSpecs(nullptr, captured), E_UNEXPECTED);
  EXPECT_EQ(VyrQelMsbServices::GetDomainsWithFaceCaptureSpecs(box.Region(), captured), S_OK);
  EXPECT_EQ(captured.Size(), 0);
}

TEST(MsbServices, AngleAndNormalOutputsAreDefinedAlsoWhenTheArgumentsAreRefused)
{
  double angle = 7.0;
  EXPECT_TRUE(FAILED(VyrQelMsbServices::GetDomainCornerAngle(nullptr, nullptr, nullptr, angle)));
  EXPECT_EQ(angle, 0.0);
  angle = 7.0;
  EXPECT_TRUE(FAILED(VyrQelMsbServices::GetFaceCornerAngle(nullptr, nullptr, angle)));
  EXPECT_EQ(angle, 0.0);

  double normal[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(VyrQelMsbServices::GetFaceNormal(nullptr, nullptr, nullptr, normal), E_INVALIDARG);
  EXPECT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 0.0);
  normal[0] = normal[1] = normal[2] = 1.0;
  EXPECT_EQ(VyrQelMsbServices::GetAverageDomainNormal(nullptr, nullptr, normal), E_INVALIDARG);
  EXPECT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 0.0);
}

// The two uses of one edge open the whole turn at its end, and a missing use is refused both ways.
// A face normal is measured only at an end of the use's edge.
TEST_F(BoxServices, TheUsesOfOneEdgeOpenAFullTurnAndAFaceNormalNeedsAnEndOfTheEdge)
{
  VyrQelTopVolume* volume = box.Region()->GetVolume();
  ASSERT_NE(volume, nullptr);
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    VyrQelMsbServices::GetEdgeUse(edge, box.Region(), first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    ASSERT_NE(start, nullptr);

    double angle = 0.0;
    ASSERT_EQ(VyrQelMsbServices::GetCornerAngle(start, first, second, box.Region(), angle), S_OK);
    EXPECT_DOUBLE_EQ(angle, 2.0 * kPi);
    EXPECT_TRUE(FAILED(VyrQelMsbServices::GetCornerAngle(start, first, nullptr, box.Region(), angle)));
    EXPECT_LT(angle, 0.0);

    // The normal of a flat face of the box is a unit vector across the edge.
    double normal[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(VyrQelMsbServices::GetFaceNormal(end, first, volume, normal), S_OK);
    EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0, 1e-9);
    double tangent[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(edge->GetTangent(start, tangent, 1), S_OK);
    EXPECT_NEAR(normal[0] * tangent[0] + normal[1] * tangent[1] + normal[2] * tangent[2], 0.0, 1e-9);

    // Any vertex of the box off this edge is no end of it.
    VyrQelTopVertex* away = nullptr;
    for (VyrQelTopEdge* other : box.Edges())
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      other->GetCurrentVertices(a, b);
      for (VyrQelTopVertex* candidate : {a, b})
        if (candidate && candidate != start && candidate != end)
          away = candidate;
    }
    ASSERT_NE(away, nullptr);
    normal[0] = normal[1] = normal[2] = 1.0;
    EXPECT_EQ(VyrQelMsbServices::GetFaceNormal(away, first, volume, normal), E_FAIL);
    EXPECT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 0.0);
  }
}

TEST_F(BoxServices, NeighboursAndStartEdgesAreFoundAroundALoop)
{
  VyrQelTopDomain* domain = box.Domains().front();
  const std::vector<VyrQelTopEdge*> loop = LoopEdges(domain);
  ASSERT_EQ(loop.size(), 4u);

  // Two edges that meet: the nearest vertices are the corner they share, not their first ones.
  const std::unique_ptr<VyrQelTopWire> first = WireOf({loop[0]});
  const std::unique_ptr<VyrQelTopWire> second = WireOf({loop[1]});
  VyrQelTopVertex* onFirst = nullptr;
  VyrQelTopVertex* onSecond = nullptr;
  VyrQelMsbServices::GetClosestVertices(first.get(), second.get(), onFirst, onSecond);
  ASSERT_NE(onFirst, nullptr);
  EXPECT_EQ(onFirst, onSecond);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  loop[1]->GetCurrentVertices(a, b);
  EXPECT_TRUE(onFirst == a || onFirst == b);

  // The loop leaves the one-edge wire by the next edge, at the corner they share.
  VyrQelTopVertex* corner = nullptr;
  EXPECT_EQ(VyrQelMsbServices::GetStartEdgeFromWire(domain, first.get(), corner), loop[1]);
  EXPECT_EQ(corner, onFirst);

  // Every other face of the box lies on the same side of no neighbour: all five are reached.
  VyrQelListOfTopologicalObject candidates;
  for (VyrQelTopDomain* other : box.Domains())
    candidates.Append(other);
  VyrQelListOfTopologicalObject reached;
  VyrQelHashPTab visited;
  EXPECT_EQ(VyrQelMsbServices::GetNgbrDomConsistentVol(domain, box.Region(), reached, candidates, visited), S_OK);
  EXPECT_EQ(reached.Size(), 5);
  EXPECT_FALSE(reached.Contains(domain));

  VyrQelListOfTopologicalObject components;
  VyrQelMsbServices::GetComponents(loop[0], components);
  ASSERT_EQ(components.Size(), 1);
  EXPECT_EQ(components.GetAt(0), loop[0]);
  EXPECT_FALSE(VyrQelMsbServices::IsMeshed2D(domain));
  EXPECT_EQ(VyrQelMsbServices::GetSweepSourceSide(nullptr), nullptr);
}

namespace
{
// The marks of a loop's edges in walking order, and what a mapped domain then has to be.
struct MarkCase
{
  const char* name;
  std::array<int, 4> marks;
  bool fromDomain;  // the domain form, which takes 5 as a side mark too
  bool fromList;
};

const std::vector<MarkCase> kLoopMarks = {
    {"unmarked", {0, 0, 0, 0}, true, true},            // no forced corner; 4 - 0 is above 3
    {"two sides marked", {1, 1, 2, 2}, false, false},  // two forced and two smooth: 4 - 2 is not above 3
    {"one edge marked", {1, 0, 0, 0}, true, true},     // two forced corners around it
    {"barrier marks", {5, 5, 0, 0}, false, true},      // one smooth vertex: 4 - 1 is not above 3
};

void MarkLoop(const std::vector<VyrQelTopEdge*>& loop, const std::array<int, 4>& marks)
{
  for (std::size_t i = 0; i < loop.size() && i < marks.size(); ++i)
    loop[i]->SetWorkAsInt(marks[i]);
}
}  // namespace

TEST_F(BoxServices, MappedDomainsOfAFaceFollowTheSideMarksOfItsEdges)
{
  for (VyrQelTopEdge* edge : box.Edges())
    edge->SetWorkAsInt(0);
  VyrQelTopDomain* face = box.Domains().front();
  const std::vector<VyrQelTopEdge*> loop = LoopEdges(face);
  ASSERT_EQ(loop.size(), 4u);
  VyrQelListOfTopologicalObject domains;
  domains.Append(face);
  for (const MarkCase& c : kLoopMarks)
  {
    SCOPED_TRACE(c.name);
    MarkLoop(loop, c.marks);
    std::unique_ptr<VyrQelMsbMappedDomain> fromDomain(VyrQelMsbServices::BuildMappableDomain(face, box.Region(), 3.7));
    EXPECT_EQ(fromDomain != nullptr, c.fromDomain);
    if (fromDomain)
    {
      EXPECT_EQ(fromDomain->GetNumberOfSideWires(), 4);
    }
    // The list form reads 1 and 2 only: marks of 5 leave the loop unmarked.
    std::unique_ptr<VyrQelMsbMappedDomain> fromList(
        VyrQelMsbServices::BuildMappableDomain(domains, box.Region(), nullptr, 3.7));
    EXPECT_EQ(fromList != nullptr, c.fromList);
    if (fromList)
    {
      EXPECT_EQ(fromList->GetNumberOfSideWires(), 4);
    }
  }
  MarkLoop(loop, {0, 0, 0, 0});
  EXPECT_EQ(VyrQelMsbServices::BuildMappableDomain(nullptr, box.Region(), 3.7), nullptr);
  EXPECT_EQ(VyrQelMsbServices::BuildMappableDomain(domains, nullptr, nullptr, 3.7), nullptr);
}

TEST_F(BoxServices, StructuredDomainsOfAFaceFromItsSideItsWiresAndItsDomains)
{
  VyrQelTopDomain* face = box.Domains().front();
  VyrQelListOfTopologicalObject domains;
  domains.Append(face);

  VyrQelMsbSideDomain side(box.Region());
  ASSERT_EQ(side.SetFaces(domains), S_OK);
  std::unique_ptr<VyrQelMsbStructuredDomain> fromSide(VyrQelMsbServices::BuildStructuredDomain(&side));
  ASSERT_NE(fromSide, nullptr);
  EXPECT_TRUE(fromSide->IsMapped());
  EXPECT_EQ(fromSide->GetNumberOfSideWires(), 4);

  const VyrQelListOfTopologicalObject none;
  std::unique_ptr<VyrQelMsbStructuredDomain> fromList(
      VyrQelMsbServices::BuildStructuredDomain(box.Region(), domains, none, 4));
  ASSERT_NE(fromList, nullptr);
  EXPECT_TRUE(fromList->IsMapped());
  EXPECT_EQ(fromList->GetNumberOfSideWires(), 4);
  EXPECT_EQ(VyrQelMsbServices::BuildStructuredDomain(box.Region(), domains, none, 2), nullptr);
  EXPECT_EQ(VyrQelMsbServices::BuildStructuredDomain(box.Region(), none, none, 4), nullptr);

  // Each edge its own side wire: every vertex between two wires is a corner.
  const std::vector<VyrQelTopEdge*> loop = LoopEdges(face);
  std::vector<std::unique_ptr<VyrQelTopWire>> owned;
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject corners;
  for (VyrQelTopEdge* edge : loop)
  {
    owned.push_back(WireOf({edge}));
    wires.Append(owned.back().get());
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (corners.Locate(start) == 0)
      corners.Append(start);
  }
  std::unique_ptr<VyrQelMsbStructuredDomain> fromWires(
      VyrQelMsbServices::BuildStructuredDomain(face, box.Region(), corners, wires, 3.7, 4, 1));
  ASSERT_NE(fromWires, nullptr);
  EXPECT_TRUE(fromWires->IsMapped());
  EXPECT_EQ(fromWires->GetNumberOfSideWires(), 4);
  EXPECT_EQ(fromWires->GetCorners().Size(), 4);
  // An imposed corner between edges of no wire is refused.
  const VyrQelArrayOfPtr noWires;
  EXPECT_EQ(VyrQelMsbServices::BuildStructuredDomain(face, box.Region(), corners, noWires, 3.7, 4, 1), nullptr);
}

TEST(MsbServices, ATriangularCapIsAMidpointDomainOfThreeSides)
{
  const std::vector<std::array<double, 3>> triangle = {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {0.0, 10.0, 0.0}};
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(triangle, 10.0));
  ASSERT_EQ(prism.built, S_OK);
  int caps = 0;
  for (VyrQelTopDomain* domain : prism.Domains())
  {
    if (LoopEdges(domain).size() != 3)
      continue;
    ++caps;
    VyrQelListOfTopologicalObject domains;
    domains.Append(domain);
    VyrQelMsbSideDomain side(prism.Region());
    ASSERT_EQ(side.SetFaces(domains), S_OK);
    std::unique_ptr<VyrQelMsbStructuredDomain> cap(VyrQelMsbServices::BuildStructuredDomain(&side));
    ASSERT_NE(cap, nullptr);
    EXPECT_FALSE(cap->IsMapped());  // three open sides
    EXPECT_EQ(cap->GetNumberOfSideWires(), 3);
    const VyrQelListOfTopologicalObject none;
    std::unique_ptr<VyrQelMsbStructuredDomain> fromList(
        VyrQelMsbServices::BuildStructuredDomain(prism.Region(), domains, none, 3));
    ASSERT_NE(fromList, nullptr);
    EXPECT_FALSE(fromList->IsMapped());
    EXPECT_EQ(fromList->GetNumberOfSideWires(), 3);
  }
  EXPECT_EQ(caps, 2);
}

TEST(MsbServices, AnAnnulusBetweenTwoCirclesIsAMappedRing)
{
  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  for (VyrQelTopEdge* edge : tube.Edges())
    edge->SetWorkAsInt(0);
  int rings = 0;
  for (VyrQelTopDomain* domain : tube.Domains())
  {
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    if (contours.Size() != 2)
      continue;  // the walls are no flat rings
    ++rings;
    // Each circle is two half circles: no forced corner, and four edges are enough for a ring.
    std::unique_ptr<VyrQelMsbMappedDomain> fromDomain(
        VyrQelMsbServices::BuildMappableDomain(domain, tube.Region(), 210.0 * kPi / 180.0));
    ASSERT_NE(fromDomain, nullptr);
    EXPECT_EQ(fromDomain->GetNumberOfSideWires(), 2);

    VyrQelListOfTopologicalObject domains;
    domains.Append(domain);
    std::unique_ptr<VyrQelMsbMappedDomain> fromList(
        VyrQelMsbServices::BuildMappableDomain(domains, tube.Region(), nullptr, 210.0 * kPi / 180.0));
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->GetNumberOfSideWires(), 2);

    // The structured builder takes a single loop only.
    const VyrQelListOfTopologicalObject none;
    const VyrQelArrayOfPtr noWires;
    EXPECT_EQ(VyrQelMsbServices::BuildStructuredDomain(domain, tube.Region(), none, noWires, 0.0, 4, 1), nullptr);
    VyrQelMsbSideDomain side(tube.Region());
    ASSERT_EQ(side.SetFaces(domains), S_OK);
    EXPECT_EQ(side.GetNumberOfLoops(), 2);
    EXPECT_EQ(VyrQelMsbServices::BuildStructuredDomain(&side), nullptr);
  }
  EXPECT_EQ(rings, 2);
}

// The surface mesh of the face between two blocks: a pentagon cut into five quadrangles round one
// node of valence five, its rim on the face's boundary partition. It is a midpoint pattern of five
// sides and no other, and no mapped pattern; it counts as a surface mesh alone until a block beside
// it holds a volume element.
TEST(MsbServices, APentagonOfQuadranglesIsAMidpointPatternOfFiveSidesAndAMeshIn2DWithoutVolumes)
{
  VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelTopDomain* shared = nullptr;
  for (VyrQelTopDomain* domain : blocks.Domains())
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    if (domain->GetRegions(regions) == 2)
      shared = domain;
  }
  ASSERT_NE(shared, nullptr);
  VyrQelTopRegion* second = blocks.Region()->GetNext();
  ASSERT_NE(second, nullptr);

  VyrTestStudio studio;
  VyrQelExtIStPartition1D* rim = studio.AddLinePartition(100000);
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(shared->GetTag(), rim);
  ASSERT_TRUE(rim && face);
  VyrQelStNode* centre = studio.AddNode(face, 0.0, 0.0);
  std::vector<VyrQelStNode*> corners, middles;
  for (int i = 0; i < 5; ++i)
  {
    const double a = 2.0 * std::numbers::pi * i / 5.0, b = 2.0 * std::numbers::pi * (i + 0.5) / 5.0;
    corners.push_back(studio.AddNode(rim, std::cos(a), std::sin(a)));
    middles.push_back(studio.AddNode(rim, 0.8 * std::cos(b), 0.8 * std::sin(b)));
  }
  for (int i = 0; i < 5; ++i)
    ASSERT_NE(studio.AddFace(face, {centre, middles[(i + 4) % 5], corners[i], middles[i]}), nullptr);
  face->SetMeshState(VyrQelStMeshMeshed);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[shared->GetTag()] = face;
  blocks.Manager().SetPartitionManager(partitions);
  partitions->Release();

  EXPECT_FALSE(VyrQelMsbServices::IsMapMeshPattern2D(shared));
  for (const int sides : {3, 4, 5, 6})
    EXPECT_EQ(VyrQelMsbServices::IsMidpointMeshPattern2D(shared, sides), sides == 5) << sides;
  EXPECT_FALSE(VyrQelMsbServices::IsMidpointMeshPattern2D(
      blocks.Domains().front() == shared ? blocks.Domains().back() : blocks.Domains().front(),
      5));  // no partition
  EXPECT_TRUE(VyrQelMsbServices::IsMeshed2D(shared));

  // The second block holds a tetrahedron: the face is part of a volume mesh now.
  auto* volume = new VyrQelExtIStPartition3D();
  volume->SetTag(second->GetTag());
  volume->Initialize(studio.studio, 0, nullptr, nullptr);
  volume->Release();
  VyrQelStNode* a = studio.AddNode(volume, 0, 0, 0);
  VyrQelStNode* b = studio.AddNode(volume, 1, 0, 0);
  VyrQelStNode* c = studio.AddNode(volume, 0, 1, 0);
  VyrQelStNode* d = studio.AddNode(volume, 0, 0, 1);
  std::vector<VyrQelStObject*> sides = {studio.AddFace(volume, {a, c, b}), studio.AddFace(volume, {a, b, d}),
                                        studio.AddFace(volume, {b, c, d}), studio.AddFace(volume, {c, a, d})};
  VyrQelStObject* element = nullptr;
  volume->CreateRegion(static_cast<int>(sides.size()), sides.data(), element);
  ASSERT_NE(element, nullptr);
  partitions->partitions[second->GetTag()] = volume;
  EXPECT_TRUE(VyrQelMsbServices::IsMeshed(second));
  EXPECT_TRUE(VyrQelMsbServices::IsTetPyrMeshed(second));
  EXPECT_FALSE(VyrQelMsbServices::IsMeshed(blocks.Region()));
  EXPECT_FALSE(VyrQelMsbServices::IsMeshed2D(shared));
  blocks.Manager().SetPartitionManager(nullptr);
}

// The two faces of y = 0 of a block join across their edge at x = 5, and the base's two edges along
// them merge into one: its components replace it at the end of the list, in their order along it,
// after what the list held before.
TEST(MsbServices, AMergedEdgeIsReplacedByItsComponents)
{
  VyrTestRegionTopology block(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}}, {}, 30.0));
  ASSERT_EQ(block.built, S_OK);
  VyrQelTopModifier* modifier = block.algorithms.GetModifier();
  ASSERT_NE(modifier, nullptr);
  const auto at = [](const VyrQelTopVertex* vertex, double x, double y, double z) {
    double xyz[3];
    vertex->GetCoor(xyz);
    return std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-9;
  };
  VyrQelTopEdge* seam = nullptr;
  std::vector<VyrQelTopEdge*> halves;  // the base's two edges along y = 0
  for (VyrQelTopEdge* edge : block.Edges())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double a[3], b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    if (std::hypot(a[0] - 5, a[1]) < 1e-9 && std::hypot(b[0] - 5, b[1]) < 1e-9)
      seam = edge;
    else if (a[2] == 0 && b[2] == 0 && a[1] == 0 && b[1] == 0)
      halves.push_back(edge);
  }
  ASSERT_NE(seam, nullptr);
  ASSERT_EQ(halves.size(), 2u);
  VyrQelTopDomain* joined = nullptr;
  ASSERT_EQ(modifier->InactivateEdge(seam, joined, 0, 0, nullptr), S_OK);
  VyrQelTopEdgeWire* merged = nullptr;
  for (VyrQelTopVertex* vertex : block.Active(block.Manager().GetFirstVertex()))
    if (at(vertex, 5, 0, 0))
    {
      ASSERT_EQ(modifier->InactivateVertex(vertex, merged, 0, nullptr), S_OK);
    }
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(merged->GetNumberOfComponents(), 2);

  VyrQelTopEdge* before = seam;
  VyrQelListOfTopologicalObject components;
  components.Append(before);
  VyrQelMsbServices::GetComponents(merged, components);
  ASSERT_EQ(components.Size(), 3);
  EXPECT_EQ(components.GetAt(0), before);
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopEdge* part = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    ASSERT_EQ(merged->GetComponentAt(k, part, first, second, orientation), S_OK);
    EXPECT_EQ(components.GetAt(k + 1), part);
    EXPECT_TRUE(part == halves[0] || part == halves[1]);
  }
  EXPECT_NE(components.GetAt(1), components.GetAt(2));
}

// Two consecutive edges of a face's loop, the second cut in two: the external wire holds the first
// edge and both halves, in a chain, whichever way the halves run.
TEST(MsbServices, TheExternalWireOfACutEdgeKeepsTheEdgesBeforeIt)
{
  for (int pick = 0; pick < 4; ++pick)
  {
    SCOPED_TRACE(pick);
    VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
    ASSERT_EQ(box.built, S_OK);
    const std::vector<VyrQelTopEdge*> loop = LoopEdges(box.Domains().front());
    VyrQelTopEdge* kept = loop[static_cast<std::size_t>(pick)];
    VyrQelTopEdge* cut = loop[static_cast<std::size_t>((pick + 1) % 4)];
    VyrQelTopWire wire(kept, 4, 0);
    ASSERT_EQ(wire.AddEdge(cut, 0), VyrQelTopWire::Added);
    VyrQelTopVertex* middle = nullptr;
    VyrQelTopEdge* halves[2] = {nullptr, nullptr};
    int kind = 0;
    ASSERT_EQ(box.algorithms.GetModifier()->CutEdgeNew(cut, 0.5 * cut->GetLengthOnTess(), middle, halves[0],
                                                       halves[1], kind),
              S_OK);
    ASSERT_TRUE(halves[0] && halves[1]);

    const std::unique_ptr<VyrQelTopWire> external(VyrQelMsbServices::GetExternalWire(&wire));
    ASSERT_NE(external, nullptr);
    ASSERT_EQ(external->GetNbEdge(), 3);
    EXPECT_EQ(external->GetEdge(0, nullptr), kept);
    EXPECT_GE(external->IsIn(halves[0]), 0);
    EXPECT_GE(external->IsIn(halves[1]), 0);
    EXPECT_NE(SharedVertexOf(kept, external->GetEdge(1, nullptr)), nullptr);
    EXPECT_EQ(SharedVertexOf(external->GetEdge(1, nullptr), external->GetEdge(2, nullptr)), middle);
  }
}
