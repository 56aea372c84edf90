// The quad-split method: what it refuses before it touches the face, a face it fills with
// quadrangles only, and the same face meshed again over its boundary nodes' own points.
#include "VyrEQelFrontStSpec.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrScopeExit.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

TEST(QuadSplit, RefusesAMissingBoundaryMesherOrSize)
{
  VyrTestBoundaryMesh boundary;
  VyrQelF2DMesher mesher;
  int status = -1;
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadSplit(nullptr, &mesher, 10.0, nullptr, nullptr, status), E_INVALIDARG);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnly(&boundary, nullptr, 10.0, nullptr, status), E_INVALIDARG);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(&boundary, &mesher, 0.0, nullptr, status), E_INVALIDARG);
  // A boundary mesh of no partition.
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnly(&boundary, &mesher, 10.0, nullptr, status), E_FAIL);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshDomainQuadSplit(&boundary, &mesher, 10.0, nullptr, nullptr, status), E_FAIL);
}

namespace
{
// A 20 x 20 square bounded by one closed edge meshed every 2.5, its face ready to mesh.
struct Square
{
  Square()
  {
    support = VyrTestSupportOf(VyrTestBodies::Plate());
    if (!support)
      return;
    test.studio->SetGeomSupport(support.get());
    if (FAILED(test.studio->SetMeshSize(2.5)) || FAILED(VyrQelStudioOfMeshServices::SetCriteria(test.studio, 0)))
      return;
    VyrQelStSpecsManager* specs = test.AddSpecsManager();
    if (!specs)
      return;

    // One closed edge whose curve runs round the square through its nodes.
    const std::vector<std::array<double, 3>> square = VyrTestRectangle(20.0, 20.0, 2.5);
    std::vector<double> xyz;
    for (std::size_t i = 0; i <= square.size(); ++i)
      xyz.insert(xyz.end(), square[i % square.size()].begin(), square[i % square.size()].end());
    auto* curve = new VyrQelTessCurve(static_cast<int>(square.size() + 1), xyz.data(), 1, nullptr);
    curve->SetClose();
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(2);
    edge->Initialize(test.studio, 0, nullptr, nullptr);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    face = VyrTestMeshedContourFace(test, *specs, support.get(), edge, square, boundary);
  }
  ~Square() { test.studio->Remove(); }

  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  VyrTestBoundaryMesh* boundary = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;
};

void CountElements(VyrQelExtIStPartition2D* face, int& triangles, int& quadrangles)
{
  triangles = 0;
  quadrangles = 0;
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    (element->GetNbOfFathers() == 3 ? triangles : quadrangles) += 1;
}

// The point of a node of an edge: a point on the face that also knows how far along its edge it is.
class EdgePoint : public VyrQel2DPointOnSupport
{
public:
  EdgePoint(const VyrQel2DPointOnSupport& at, double along) : VyrQel2DPointOnSupport(at), Along(along) {}
  VyrQelPointOnSupport* Clone() const override { return new EdgePoint(*this); }
  double Along;
};

// A point of an edge that finds its place along the edge from its coordinates (here simply x + y)
// when it is located, and keeps the mode it was last located with.
class PlacedEdgePoint : public VyrQel2DPointOnSupport
{
public:
  explicit PlacedEdgePoint(const VyrQel2DPointOnSupport& at) : VyrQel2DPointOnSupport(at) { Place(); }
  VyrQelPointOnSupport* Clone() const override { return new PlacedEdgePoint(*this); }
  int GetSupportDimension() const override { return 1; }
  HRESULT LocateOnSupport(double* distance, int mode) override
  {
    Mode = mode;
    Place();
    if (distance)
      *distance = 0.0;
    return S_OK;
  }
  void Place() { Along = GetCoordinates()[0] + GetCoordinates()[1]; }
  double Along = 0.0;
  int Mode = 0;
};
}  // namespace

TEST(QuadSplit, ASquareIsMeshedInQuadranglesOnlyBySplittingACoarseMesh)
{
  // The coarse mesh at 5 split into quadrangles fills the square with 64 of them and no triangle.
  Square square;
  ASSERT_NE(square.face, nullptr);
  VyrQelExtIStPartition2D* face = square.face;
  VyrQelF2DMesher mesher;
  int status = -1;
  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(square.boundary, &mesher, 2.5, nullptr, status), S_OK);
  EXPECT_EQ(status, 0);
  int triangles = 0;
  int quadrangles = 0;
  CountElements(face, triangles, quadrangles);
  EXPECT_EQ(triangles, 0);
  EXPECT_EQ(quadrangles, 64);
  // Every element is sound, and the mesh is one disc: V - E + F = 1.
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    EXPECT_EQ(element->Check(), 0);
  const int nodes = static_cast<int>(square.test.studio->GetNumberOf(VyrQelStTypeNode));
  const int edges = static_cast<int>(square.test.studio->GetNumberOf(VyrQelStTypeEdge));
  EXPECT_EQ(nodes - edges + triangles + quadrangles, 1);
  EXPECT_EQ(nodes, 81);
}

TEST(QuadSplit, MeshedAgainTheBoundaryNodesKeepTheirOwnPoints)
{
  // The face is meshed once, its boundary nodes are given points of their edge, moved off their
  // places, and the face is meshed again: each node is back where the boundary mesh keeps it. The
  // nodes between the coarse mesh's nodes, which the work studio does not hand back, still hold
  // their edge's kind of point with what it knows of the edge.
  Square square;
  ASSERT_NE(square.face, nullptr);
  VyrQelF2DMesher mesher;
  int status = -1;
  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(square.boundary, &mesher, 2.5, nullptr, status), S_OK);
  ASSERT_EQ(status, 0);
  const std::size_t count = square.boundary->nodes.size();
  ASSERT_EQ(count, 32u);
  for (std::size_t i = 0; i < count; ++i)
  {
    VyrQel2DPointOnSupport moved = square.boundary->points[i];
    const double* kept = square.boundary->points[i].GetCoordinates();
    const double off[3] = {kept[0] + 0.1, kept[1] + 0.1, kept[2]};
    moved.SetCoordinates(off);
    const EdgePoint point(moved, 2.5 * static_cast<double>(i));
    square.boundary->nodes[i]->SetPosition(&point);
  }

  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(square.boundary, &mesher, 2.5, nullptr, status), S_OK);
  EXPECT_EQ(status, 0);
  int triangles = 0;
  int quadrangles = 0;
  CountElements(square.face, triangles, quadrangles);
  EXPECT_EQ(triangles, 0);
  EXPECT_EQ(quadrangles, 64);
  for (std::size_t i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    const VyrQelPointOnSupport* position = square.boundary->nodes[i]->GetPosition();
    ASSERT_NE(position, nullptr);
    const double* kept = square.boundary->points[i].GetCoordinates();
    const double* at = position->GetCoordinates();
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(at[k], kept[k], 1e-12);
    if (i % 2 == 1)
    {
      const auto* point = dynamic_cast<const EdgePoint*>(position);
      ASSERT_NE(point, nullptr);
      EXPECT_DOUBLE_EQ(point->Along, 2.5 * static_cast<double>(i));
    }
  }
}

TEST(QuadSplit, MeshedAgainAPointOfAnEdgeFindsItsPlaceAlongTheEdgeFromTheKeptCoordinates)
{
  // The boundary nodes are given points of their edge that slid along it (as the smoothing of a
  // first mesh slides them) and the face is meshed again: back at the kept coordinates, each point
  // knows its place along the edge from them, so that the edge lists its nodes in order, and keeps
  // the kept place on the face.
  Square square;
  ASSERT_NE(square.face, nullptr);
  VyrQelF2DMesher mesher;
  int status = -1;
  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(square.boundary, &mesher, 2.5, nullptr, status), S_OK);
  ASSERT_EQ(status, 0);
  const std::size_t count = square.boundary->nodes.size();
  for (std::size_t i = 0; i < count; ++i)
  {
    VyrQel2DPointOnSupport slid = square.boundary->points[i];
    const double* kept = square.boundary->points[i].GetCoordinates();
    const double along[3] = {kept[0] + 0.4, kept[1], kept[2]};
    slid.SetCoordinates(along);
    const PlacedEdgePoint point(slid);
    square.boundary->nodes[i]->SetPosition(&point);
  }

  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(square.boundary, &mesher, 2.5, nullptr, status), S_OK);
  EXPECT_EQ(status, 0);
  std::size_t checked = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    const auto* point = dynamic_cast<const PlacedEdgePoint*>(square.boundary->nodes[i]->GetPosition());
    if (!point)
      continue;  // a node the coarse mesh handed back with a point of its own
    ++checked;
    const VyrQel2DPointOnSupport& kept = square.boundary->points[i];
    EXPECT_DOUBLE_EQ(point->Along, kept.GetCoordinates()[0] + kept.GetCoordinates()[1]);
    EXPECT_LT(point->Mode, 0);
    EXPECT_EQ(point->GetTessTriangle(), kept.GetTessTriangle());
  }
  EXPECT_GE(checked, count / 2);
}

TEST(QuadSplit, TheRowsOfLayersRoundAHoleAreMeshedFirstAndTheRestIsSplit)
{
  // The 100 x 60 plate meshed every 10 with a hole of 16 nodes that asks for two rows of layers, 2
  // and 3 deep: the rows are meshed first and kept as they are, and the rest of the face, inside the
  // plate's boundary and the second row, is meshed coarse and split, all in quadrangles.
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::PlateWithHole());
  ASSERT_NE(support, nullptr);
  VyrTestStudio test;
  const VyrScopeExit remove([&test] { test.studio->Remove(); });
  test.studio->SetGeomSupport(support.get());
  ASSERT_EQ(test.studio->SetMeshSize(10.0), S_OK);
  ASSERT_EQ(VyrQelStudioOfMeshServices::SetCriteria(test.studio, 0), S_OK);
  VyrQelStSpecsManager* specs = test.AddSpecsManager();
  ASSERT_NE(specs, nullptr);
  const std::vector<std::array<double, 3>> outer = VyrTestRectangle(100.0, 60.0, 10.0);
  const std::vector<std::array<double, 3>> hole = VyrTestHole(50.0, 30.0, 10.0, 16);
  VyrTestBoundaryMesh* boundary = nullptr;
  VyrQelExtIStPartition2D* face = VyrTestMeshedContoursFace(
      test, *specs, support.get(), {{VyrTestClosedEdge(test, 2, outer), outer}, {VyrTestClosedEdge(test, 3, hole), hole}},
      boundary);
  ASSERT_NE(face, nullptr);
  boundary->contourLayers = {0, 2};
  boundary->contourLayerSizes = {0.0, 0.0, 0.0, 0.0, 2.0, 3.0, 0.0, 0.0};

  VyrQelF2DMesher mesher;
  int status = -1;
  ASSERT_EQ(VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(boundary, &mesher, 10.0, nullptr, status), S_OK);
  EXPECT_EQ(status, 0);
  int triangles = 0;
  int quadrangles = 0;
  CountElements(face, triangles, quadrangles);
  EXPECT_EQ(triangles, 0);
  // Each row holds one quadrangle a hole segment, its nodes at 10, 12 and 15 from the centre.
  int inRows = 0;
  double area = 0.0;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    EXPECT_EQ(element->Check(), 0);
    nodes.Reset();
    element->GetComposition(nodes);
    double farthest = 0.0;
    std::vector<const double*> corners;
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
    {
      const double* p = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
      corners.push_back(p);
      farthest = std::max(farthest, std::hypot(p[0] - 50.0, p[1] - 30.0));
    }
    inRows += farthest < 15.0 + 1e-6 ? 1 : 0;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
    {
      const double* a = corners[0];
      const double* b = corners[k];
      const double* c = corners[k + 1];
      const double turned = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
      EXPECT_GT(turned, 0.0);
      area += turned;
    }
  }
  EXPECT_EQ(inRows, 32);
  // The plate less the hole's polygon of 16 sides (its nodes lie on the support within 1e-3), covered
  // once: an annulus, V - E + F = 0.
  EXPECT_NEAR(area, 6000.0 - 8.0 * 100.0 * std::sin(2.0 * std::acos(-1.0) / 16.0), 1e-3);
  const int studioNodes = static_cast<int>(test.studio->GetNumberOf(VyrQelStTypeNode));
  const int studioEdges = static_cast<int>(test.studio->GetNumberOf(VyrQelStTypeEdge));
  EXPECT_EQ(studioNodes - studioEdges + triangles + quadrangles, 0);
  ExpectStudioSound(*test.studio);
}

namespace
{
// Stands for the dedicated mapped spec: it records what it finds while it meshes, and when asked
// lays a mesh of quadrangles only and flags its elements.
class MappedStandIn : public VyrQelExtIStSpec
{
public:
  MappedStandIn(VyrIQelStPartition* edge, VyrIQelBoundaryMesh* boundary, bool lays)
      : _edge(edge),
        _boundary(boundary),
        _lays(lays)
  {}
  HRESULT UpdateMesh(VyrIQelStPartition* face) override
  {
    ++calls;
    GetLocalSpecification(VyrUnicodeString("MeshOnly"), 1, &meshOnly);
    frozen = _edge->IsFrozen() != 0;
    if (!_lays || !face)
      return S_OK;
    VyrQelF2DMesher mesher;
    int status = 0;
    VyrEQelFrontStSpec::MeshDomainQuadOnlySplit(_boundary, &mesher, 2.5, nullptr, status);
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
      element->FlagOn(0);
    return S_OK;
  }

  int calls = 0;
  int meshOnly = -1;
  bool frozen = false;

private:
  VyrIQelStPartition* _edge;
  VyrIQelBoundaryMesh* _boundary;
  bool _lays;
};

// The quad split of the square with a stand-in for the dedicated spec; 0 when what is checked holds,
// else the number of the first check that fails.
int QuadSplitWithMappedStandIn(bool lays, bool mappedOn)
{
  Square square;
  if (!square.face)
    return 1;
  unsigned int count = 0;
  VyrIQelStPartition* edge = square.face->GetFathers(count)[0];
  auto* dedicated = new MappedStandIn(edge, square.boundary, lays);
  const VyrScopeExit release([dedicated] { dedicated->Release(); });
  VyrQelF2DMesher mesher;
  int status = -1;
  if (VyrEQelFrontStSpec::MeshDomainQuadSplit(square.boundary, &mesher, 2.5, nullptr, dedicated, status) !=
          S_OK ||
      status != 0)
    return 2;
  int triangles = 0;
  int quadrangles = 0;
  CountElements(square.face, triangles, quadrangles);
  if (triangles != 0 || quadrangles != 64)
    return 3;
  if (!mappedOn)
    return dedicated->calls == 0 ? 0 : 4;
  // The spec meshed the face alone, with its boundary frozen, and both are as they were after.
  int meshOnly = -1;
  dedicated->GetLocalSpecification(VyrUnicodeString("MeshOnly"), 1, &meshOnly);
  if (dedicated->calls != 1 || dedicated->meshOnly != 1 || !dedicated->frozen || meshOnly != 0 ||
      edge->IsFrozen())
    return 5;
  // A mesh of quadrangles only is kept: the other ways do not run.
  int flagged = 0;
  for (VyrQelStObject* element = square.face->GetFirst(VyrQelStTypeFace); element;
       element = element->GetNext())
    flagged += element->Flag(0) ? 1 : 0;
  return flagged == (lays ? 64 : 0) ? 0 : 6;
}

int QuadSplitWithTheMappedSwitch()
{
  for (const bool lays : {false, true})
    if (const int failed = QuadSplitWithMappedStandIn(lays, true))
      return 10 * (lays ? 2 : 1) + failed;
  return 0;
}
}  // namespace

// With the mapped switch set, the dedicated spec meshes the face first, alone and over a frozen
// boundary; its mesh is kept when it has neither triangle nor bad element, and otherwise the face is
// emptied and meshed the other ways. Without the switch the spec is not asked.
TEST(QuadSplit, TheMappedSwitchLetsTheDedicatedSpecMeshFirst)
{
  if (!std::getenv("VyrQelFullQuadMapped"))
  {
    EXPECT_EQ(QuadSplitWithMappedStandIn(true, false), 0);
    setenv("VyrQelFullQuadMapped", "1", 1);  // read when the child splits its first face
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(QuadSplitWithTheMappedSwitch()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelFullQuadMapped");
}
