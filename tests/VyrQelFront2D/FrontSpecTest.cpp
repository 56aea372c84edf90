// The front spec: its method from the host's late type, its parameters, its conditions on faces,
// the parity distribution of closed edges, and the work it refuses.
#include "VyrEQelFrontStSpec.h"
#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTestPatternFace.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A front spec made by the object model on a host object of that late type; the caller releases it.
VyrEQelFrontStSpec* MakeSpec(const char* lateType, VyrIQelStSpec*& handle)
{
  auto* host = new VyrObject(lateType);
  void* found = nullptr;
  host->QueryInterface(IID_VyrIQelStSpec, &found);
  host->Release();
  handle = static_cast<VyrIQelStSpec*>(found);
  return handle ? dynamic_cast<VyrEQelFrontStSpec*>(handle->GetImpl()) : nullptr;
}
}  // namespace

TEST(FrontSpec, TheLateTypeChoosesTheMethod)
{
  struct Case
  {
    const char* lateType;
    int method;
    const char* name;
  };
  for (const Case& c : {Case{"VyrQelStudioFrontTriaSpecObj", VyrQelFrontTria, "Frontal"},
                        Case{"VyrQelStudioFrontQuadSpec", VyrQelFrontal, "Frontal"},
                        Case{"VyrQelStudioFrontQuadSpec_Memory", VyrQelFrontal, "Frontal"},
                        Case{"VyrQelStudioFrontQuadOnlySpec", VyrQelFrontQuadOnly, "Frontal"},
                        Case{"VyrQelStudioFrontQuadSplitSpecObj", VyrQelFrontQuadSplit, "Frontal"},
                        Case{"VyrQelStudioFrontQuadNewSpecObj", VyrQelFrontNewFrontal, "NewFrontal"}})
  {
    SCOPED_TRACE(c.lateType);
    VyrIQelStSpec* handle = nullptr;
    VyrEQelFrontStSpec* spec = MakeSpec(c.lateType, handle);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->GetMethod(), c.method);
    VyrString method;
    spec->GetMeshMethod(method);
    EXPECT_EQ(method, VyrString(c.name));
    handle->Release();
  }
}

TEST(FrontSpec, TheMinimumSizeIsTheMeshSizeOrATenthOfItWhenZero)
{
  VyrTestStudio test;
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontQuadSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(test.studio);
  VyrQelFrontMeshParameters parameters;
  EXPECT_TRUE(FAILED(spec->GetMeshParameters(parameters)));  // no mesh size
  const double size = 8.0;
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);
  ASSERT_EQ(spec->GetMeshParameters(parameters), S_OK);
  EXPECT_DOUBLE_EQ(parameters.MinSize, 8.0);
  EXPECT_DOUBLE_EQ(parameters.AbsoluteSag, 0.0);
  EXPECT_EQ(parameters.Method, VyrQelFrontal);
  const double zero = 0.0;
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MinSize"), 1, &zero), S_OK);
  ASSERT_EQ(spec->GetMeshParameters(parameters), S_OK);
  EXPECT_DOUBLE_EQ(parameters.MinSize, 0.8);
  EXPECT_EQ(spec->LoadAttributes(nullptr), E_INVALIDARG);
  handle->Release();
}

TEST(FrontSpec, FacesAreMeshedExclusivelyAndAMeshedFaceIsLeftAlone)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontQuadOnlySpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(test.studio);
  const double size = 2.0;
  spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);

  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(face, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);
  EXPECT_EQ(spec->ComputeMeshCondition(nullptr, condition), E_INVALIDARG);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(spec->OptimizeHoles(face), S_FALSE);  // quadrangles only: nothing to prepare
  // Only a face has holes to prepare.
  EXPECT_EQ(spec->OptimizeHoles(nullptr), E_INVALIDARG);
  EXPECT_EQ(spec->OptimizeHoles(test.AddLinePartition(2)), E_INVALIDARG);

  face->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  EXPECT_EQ(spec->UpdateMesh(face), S_FALSE);
  handle->Release();
}

TEST(FrontSpec, AClosedEdgeGetsAnEvenCountOfAtLeastFourOrSixAndAnImposedCountStays)
{
  VyrTestStudio test;
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(1);
  edge->Initialize(test.studio, 0, nullptr, nullptr);
  edge->Release();
  for (const auto& [mode, minimum] : {std::pair{1, 4}, std::pair{3, 6}})
  {
    VyrQelStIsoDistribution distribution{.Size = 5.0, .NbEdges = 0, .MinNbEdges = 0};
    ASSERT_EQ(VyrEQelFrontStSpec::ComputeParityDistribution(edge, distribution, mode), S_OK);
    EXPECT_GE(distribution.NbEdges, minimum);
    EXPECT_EQ(distribution.NbEdges % 2, 0);
    EXPECT_DOUBLE_EQ(distribution.Size, 0.0);
  }
  VyrQelStIsoDistribution imposed{.Size = 5.0, .NbEdges = 3, .MinNbEdges = 0};
  ASSERT_EQ(VyrEQelFrontStSpec::ComputeParityDistribution(edge, imposed, 1), S_OK);
  EXPECT_EQ(imposed.NbEdges, 3);
  EXPECT_DOUBLE_EQ(imposed.Size, 0.0);
  EXPECT_EQ(VyrEQelFrontStSpec::ComputeParityDistribution(test.AddFacePartition(2), imposed, 1), E_INVALIDARG);
}

TEST(FrontSpec, TheMeshEdgesAnEdgeHadAreNotLeftFrozenWhateverItsMeshingGives)
{
  VyrTestStudio test;
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(1);
  edge->Initialize(test.studio, 0, nullptr, nullptr);
  edge->Release();
  VyrQelStEdge* existing = test.EdgeBetween(edge, test.AddNode(edge, 0, 0), test.AddNode(edge, 1, 0));
  ASSERT_NE(existing, nullptr);
  edge->SetMeshState(VyrQelStMeshIncomplete);
  VyrQelFrontMeshParameters parameters;
  parameters.MeshSize = 0.25;
  parameters.MinSize = 0.1;
  // Without a curve the edge cannot be meshed: the failure path is the one that must unfreeze.
  EXPECT_TRUE(FAILED(VyrEQelFrontStSpec::MeshPartition(parameters, edge, 0, 1, 0)));
  EXPECT_FALSE(existing->IsFrozen());
  EXPECT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, nullptr, 0, 1, 0), E_INVALIDARG);
}

// Only vertices, curves and surfaces of a studio are meshed by the front spec.
TEST(FrontSpec, APartitionOutsideAStudioOrOfAVolumeIsNotMeshed)
{
  VyrTestStudio test;
  auto* volume = new VyrQelExtIStPartition3D();
  volume->SetTag(1);
  volume->Initialize(test.studio, 0, nullptr, nullptr);
  volume->Release();
  auto* lone = new VyrQelExtIStPartition1D();
  lone->SetTag(2);
  VyrQelFrontMeshParameters parameters;
  parameters.MeshSize = 0.25;
  parameters.MinSize = 0.1;
  for (VyrIQelStPartition* partition :
       {static_cast<VyrIQelStPartition*>(volume), static_cast<VyrIQelStPartition*>(lone)})
  {
    SCOPED_TRACE(partition->GetDimension());
    partition->SetSmoothable(0, 0);
    const VyrQelStMeshState before = partition->GetMeshState();
    EXPECT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, partition, 0, 1, 0), E_FAIL);
    // Refused before the partition is made ready for meshing.
    EXPECT_EQ(partition->IsSmoothable(), 0);
    EXPECT_EQ(partition->GetMeshState(), before);
  }
  lone->Release();
}

namespace
{
VyrQelExtIStPartition* AddVertex(VyrTestStudio& test, unsigned int tag)
{
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(tag);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  return vertex;
}

// An edge partition from a to b along a polyline of points (x, y, 0).
VyrQelExtIStPartition1D* AddEdge(VyrTestStudio& test, unsigned int tag, VyrIQelStPartition* a, VyrIQelStPartition* b,
                                 std::vector<double> xy)
{
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(tag);
  VyrIQelStPartition* ends[2] = {a, b};
  int orientations[2] = {1, 1};
  edge->Initialize(test.studio, 2, ends, orientations);
  edge->Release();
  std::vector<double> xyz;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    xyz.insert(xyz.end(), {xy[i], xy[i + 1], 0.0});
  auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
  edge->SetGeometry(curve);
  curve->Release();
  return edge;
}

// A contour of 32 nodes that crosses itself, a bow tie over the square of side 20: the front
// refuses it.
std::vector<std::array<double, 3>> BowTie()
{
  std::vector<std::array<double, 3>> bowTie;
  const std::array<std::array<double, 2>, 4> corners = {{{0, 0}, {20, 20}, {20, 0}, {0, 20}}};
  for (std::size_t side = 0; side < corners.size(); ++side)
  {
    const auto& a = corners[side];
    const auto& b = corners[(side + 1) % corners.size()];
    for (int k = 0; k < 8; ++k)
      bowTie.push_back({a[0] + k * (b[0] - a[0]) / 8.0, a[1] + k * (b[1] - a[1]) / 8.0, 0.0});
  }
  return bowTie;
}

// The face partition of that tag bounded by the one edge, taken in its own direction.
VyrQelExtIStPartition2D* FaceOnEdge(VyrTestStudio& test, unsigned int tag, VyrQelExtIStPartition1D* edge)
{
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(tag);
  VyrIQelStPartition* fathers[1] = {edge};
  int orientations[1] = {1};
  face->Initialize(test.studio, 1, fathers, orientations);
  face->Release();
  return face;
}

int ParityCount(VyrIQelStPartition* edge, int mode)
{
  VyrQelStIsoDistribution distribution{.Size = 20.0, .NbEdges = 0, .MinNbEdges = 0};
  EXPECT_EQ(VyrEQelFrontStSpec::ComputeParityDistribution(edge, distribution, mode), S_OK);
  return distribution.NbEdges;
}

// The parameters of a face meshed by the front at that size and minimum, by that method.
VyrQelFrontMeshParameters FrontParameters(double meshSize, double minSize,
                                          std::int32_t method = VyrQelFrontal)
{
  VyrQelFrontMeshParameters parameters;
  parameters.MeshSize = meshSize;
  parameters.MinSize = minSize;
  parameters.Method = method;
  return parameters;
}

// The plate's support in a studio of that mesh size, with a specs manager: null `specs` when one of
// the three could not be had.
struct PlateStudio
{
  explicit PlateStudio(double meshSize) : support(VyrTestSupportOf(VyrTestBodies::Plate()))
  {
    if (!support)
      return;
    test.studio->SetGeomSupport(support.get());
    if (test.studio->SetMeshSize(meshSize) == S_OK)
      specs = test.AddSpecsManager();
  }

  // The face bounded by one closed edge without vertex (tag 2) whose mesh is the contour.
  VyrQelExtIStPartition2D* ContourFace(const std::vector<std::array<double, 3>>& contour,
                                       VyrQelExtIStPartition1D*& edge, VyrTestBoundaryMesh*& boundary)
  {
    edge = new VyrQelExtIStPartition1D();
    edge->SetTag(2);
    edge->Initialize(test.studio, 0, nullptr, nullptr);
    edge->Release();
    boundary = nullptr;
    return VyrTestMeshedContourFace(test, *specs, support.get(), edge, contour, boundary);
  }

  // The 40 x 40 square (a closed edge, tag 2) meshed every 2.5 around a hole of radius 4 at (x, y)
  // whose closed edge (tag 3) follows the circle as a polyline of 96 points, a point every 3.75
  // degrees, from the angle 0 clockwise, or counter-clockwise when `reversed`; the hole's mesh has
  // that many nodes, and the face takes a reversed hole against its edge.
  VyrQelExtIStPartition2D* HoleFace(double x, double y, int nodes, VyrQelExtIStPartition1D*& hole,
                                    bool reversed = false)
  {
    VyrQelExtIStPartition1D* outer =
        VyrTestClosedEdge(test, 2, {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
    std::vector<std::array<double, 3>> curve = VyrTestHole(x, y, 4.0, 96);
    if (reversed)
      std::reverse(curve.begin() + 1, curve.end());
    hole = VyrTestClosedEdge(test, 3, curve);
    VyrTestBoundaryMesh* boundary = nullptr;
    const std::vector<VyrTestContourOfEdge> contours = {
        {outer, VyrTestRectangle(40.0, 40.0, 2.5)}, {hole, VyrTestHole(x, y, 4.0, nodes), reversed ? -1 : 1}};
    return VyrTestMeshedContoursFace(test, *specs, support.get(), contours, boundary);
  }

  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  VyrQelStSpecsManager* specs = nullptr;
};
}  // namespace

TEST(FrontSpec, OfTwoEdgesBetweenTheSameVerticesTheClearlyLongerOneGetsTheLargerMinimum)
{
  // Parity mode 3 asks at least 2 edges of each, and 4 of the longer one (or of both when they
  // differ by at most a tenth).
  for (const auto& [bend, longer, shorter] : {std::tuple{std::sqrt(11.0), 4, 2}, std::tuple{1.6, 4, 4}})
  {
    SCOPED_TRACE(bend);
    VyrTestStudio test;
    VyrQelExtIStPartition* a = AddVertex(test, 1);
    VyrQelExtIStPartition* b = AddVertex(test, 2);
    VyrQelExtIStPartition1D* straight = AddEdge(test, 3, a, b, {0, 0, 10, 0});
    VyrQelExtIStPartition1D* bent = AddEdge(test, 4, a, b, {0, 0, 5, bend, 10, 0});
    double length = 0.0;
    ASSERT_EQ(VyrQelStServices::ComputeLength(straight, length), S_OK);
    EXPECT_NEAR(length, 10.0, 1e-5);
    EXPECT_EQ(ParityCount(bent, 3), longer);
    EXPECT_EQ(ParityCount(straight, 3), shorter);
  }
}

TEST(FrontSpec, ABoundaryEdgeIsAskedTheCountOfItsLengthOrThatOfTheSpecOwningIt)
{
  VyrTestStudio test;
  VyrQelExtIStPartition* a = AddVertex(test, 1);
  VyrQelExtIStPartition* b = AddVertex(test, 2);
  VyrQelExtIStPartition1D* edge = AddEdge(test, 3, a, b, {0, 0, 10, 0});
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontQuadSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(test.studio);
  const double size = 2.5;
  spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  VyrQelStListOfPartitions support(10);
  support.Add(edge);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);
  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(edge, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
  EXPECT_EQ(condition.NbElements, 4);  // 10 / 2.5
  ASSERT_EQ(spec->ComputeMeshCondition(a, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionNone);  // a vertex is not asked anything
  handle->Release();
}

// A boundary edge that is meshed and frozen keeps its count of mesh edges. One whose active spec
// is another gives that spec's count when this spec gives way to its neighbours (impact mode 0),
// and only an exclusive one otherwise.
TEST(FrontSpec, AFrozenEdgeKeepsItsCountAndAnotherSpecsCountRulesByTheImpactMode)
{
  for (const auto& [impactMode, owned] : {std::pair{0, 2}, std::pair{1, 4}})
  {
    SCOPED_TRACE(impactMode);
    VyrTestStudio test;
    VyrQelExtIStPartition* a = AddVertex(test, 1);
    VyrQelExtIStPartition* b = AddVertex(test, 2);
    VyrQelExtIStPartition* c = AddVertex(test, 3);
    VyrQelExtIStPartition1D* frozen = AddEdge(test, 4, a, b, {0, 0, 10, 0});
    VyrQelExtIStPartition1D* other = AddEdge(test, 5, b, c, {10, 0, 20, 0});
    std::vector<VyrQelStNode*> nodes;
    for (const double x : {0.0, 3.0, 7.0, 10.0})
      nodes.push_back(test.AddNode(frozen, x, 0.0));
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
      ASSERT_NE(test.EdgeBetween(frozen, nodes[i], nodes[i + 1]), nullptr);
    frozen->SetMeshState(VyrQelStMeshMeshed);
    frozen->Freeze();
    ASSERT_EQ(frozen->GetNumberOf(VyrQelStTypeEdge), 3);

    VyrIQelStSpec* owner = VyrTestActiveSpecOn(test.studio, other, "VyrQelStudioFrontQuadSpec");
    ASSERT_NE(owner, nullptr);
    const double coarse = 5.0;
    ASSERT_EQ(owner->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &coarse), S_OK);

    VyrIQelStSpec* handle = nullptr;
    VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontQuadSpec", handle);
    ASSERT_NE(spec, nullptr);
    spec->SetStudio(test.studio);
    const double size = 2.5;
    spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    spec->SetImpactMode(impactMode);
    VyrQelStListOfPartitions support(10);
    support.Add(frozen);
    support.Add(other);
    ASSERT_EQ(spec->SetPartitions(support), S_OK);

    VyrQelStSpecCondition condition;
    ASSERT_EQ(spec->ComputeMeshCondition(frozen, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, 3);  // not 10 / 2.5
    ASSERT_EQ(spec->ComputeMeshCondition(other, condition), S_OK);
    EXPECT_EQ(condition.Kind, VyrQelStConditionShared);
    EXPECT_EQ(condition.NbElements, owned);  // 10 / 5 from the owner, or 10 / 2.5 of its own
    handle->Release();
    other->RemoveSpec(owner, 0);
    owner->Release();
  }
}

TEST(FrontSpec, AFaceIsMeshedAtTheSizeOfItsSpecNotAtTheStudios)
{
  // A 20 x 20 square bounded by one closed edge meshed every 2.5, in a studio of size 10: a spec of
  // size 2.5 (a local size) fills it with squares of 2.5, as many as its boundary asks.
  PlateStudio plate(10.0);
  ASSERT_NE(plate.specs, nullptr);
  VyrTestStudio& test = plate.test;

  VyrQelExtIStPartition1D* edge = nullptr;
  VyrTestBoundaryMesh* boundary = nullptr;
  VyrQelExtIStPartition2D* face = plate.ContourFace(VyrTestRectangle(20.0, 20.0, 2.5), edge, boundary);
  ASSERT_NE(face, nullptr);

  const VyrQelFrontMeshParameters parameters = FrontParameters(2.5, 0.5, VyrQelFrontQuadOnly);
  ASSERT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, 0, 0), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 64);
  ExpectStudioSound(*test.studio);
  test.studio->Remove();
}

// Without a partition the spec meshes those of its partitions whose active spec it is, and no
// other.
TEST(FrontSpec, WithoutAPartitionTheSpecMeshesTheFacesItIsActiveOn)
{
  PlateStudio plate(10.0);
  ASSERT_NE(plate.specs, nullptr);
  VyrTestStudio& test = plate.test;
  VyrQelExtIStPartition1D* edge = nullptr;
  VyrTestBoundaryMesh* boundary = nullptr;
  VyrQelExtIStPartition2D* face = plate.ContourFace(VyrTestRectangle(20.0, 20.0, 2.5), edge, boundary);
  ASSERT_NE(face, nullptr);

  const double size = 2.5;
  VyrIQelStSpec* active = VyrTestActiveSpecOn(test.studio, face, "VyrQelStudioFrontQuadOnlySpec");
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* idle = MakeSpec("VyrQelStudioFrontQuadOnlySpec", handle);
  ASSERT_NE(idle, nullptr);
  idle->SetStudio(test.studio);
  idle->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  VyrQelStListOfPartitions on(1);
  on.Add(face);
  ASSERT_EQ(idle->SetPartitions(on), S_OK);

  EXPECT_EQ(idle->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(active->UpdateMesh(nullptr), S_OK);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 64);
  EXPECT_GE(face->GetMeshState(), VyrQelStMeshMeshed);
  ExpectStudioSound(*test.studio);
  handle->Release();
  face->RemoveSpec(active, 0);
  active->Release();
  test.studio->Remove();
}

// A face that fails makes the meshing of all the spec's faces fail: the failure is not covered by
// the time stamp's answer.
TEST(FrontSpec, WithoutAPartitionAFaceThatFailsIsTheAnswer)
{
  PlateStudio plate(3.0);
  ASSERT_NE(plate.specs, nullptr);
  VyrTestStudio& test = plate.test;
  VyrQelExtIStPartition1D* edge = nullptr;
  VyrTestBoundaryMesh* boundary = nullptr;
  VyrQelExtIStPartition2D* face = plate.ContourFace(BowTie(), edge, boundary);
  ASSERT_NE(face, nullptr);
  VyrIQelStSpec* active = VyrTestActiveSpecOn(test.studio, face, "VyrQelStudioFrontQuadSpec");
  ASSERT_NE(active, nullptr);
  const double size = 3.0;
  ASSERT_EQ(active->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);
  EXPECT_EQ(active->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  face->RemoveSpec(active, 0);
  active->Release();
  test.studio->Remove();
}

TEST(FrontSpec, AFailedFaceIsEmptiedWithItsBoundaryUnlessTheBoundaryIsToBeKept)
{
  // A bow tie: its boundary crosses itself, so the front refuses it and the face fails. The edge
  // keeps its mesh only when asked to.
  const std::vector<std::array<double, 3>> bowTie = BowTie();
  for (const int keep : {0, 1})
  {
    SCOPED_TRACE(keep);
    PlateStudio plate(3.0);
    ASSERT_NE(plate.specs, nullptr);
    VyrTestStudio& test = plate.test;
    VyrQelExtIStPartition1D* edge = nullptr;
    VyrTestBoundaryMesh* boundary = nullptr;
    VyrQelExtIStPartition2D* face = plate.ContourFace(bowTie, edge, boundary);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(edge->GetNumberOf(1), 32);
    // A face that already holds an element when its meshing fails (a face with nothing in it is
    // left as it is, boundary and all).
    ASSERT_NE(test.AddFace(face, {boundary->nodes[0], boundary->nodes[1], boundary->nodes[2]}), nullptr);
    face->SetMeshState(VyrQelStMeshIncomplete);

    const VyrQelFrontMeshParameters parameters = FrontParameters(3.0, 0.3);
    EXPECT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, 0, keep), E_FAIL);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
    EXPECT_EQ(edge->GetNumberOf(1) > 0, keep == 1);
    test.studio->Remove();
  }
}

// The studio's debugger: a stop request leaves the face as it was before its interior is meshed,
// and the keep-failed switch leaves a failed face as the front left it, boundary and all. Either way
// the debugger hears that the front meshing of a face is the step under way.
TEST(FrontSpec, TheDebuggerStopsBeforeTheInteriorOrKeepsAFailedFace)
{
  const std::vector<std::array<double, 3>> bowTie = BowTie();
  for (const auto& [stop, result] : {std::pair{1, S_FALSE}, std::pair{0, E_FAIL}})
  {
    SCOPED_TRACE(stop);
    PlateStudio plate(3.0);
    ASSERT_NE(plate.specs, nullptr);
    VyrTestStudio& test = plate.test;
    VyrQelExtIStPartition1D* edge = nullptr;
    VyrTestBoundaryMesh* boundary = nullptr;
    VyrQelExtIStPartition2D* face = plate.ContourFace(bowTie, edge, boundary);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(test.AddFace(face, {boundary->nodes[0], boundary->nodes[1], boundary->nodes[2]}), nullptr);
    face->SetMeshState(VyrQelStMeshIncomplete);

    auto* debugger = new VyrQelDebugger();
    VyrQelDebugOptions options;
    options.StopRequested = static_cast<std::int16_t>(stop);
    options.KeepFailedMeshes = static_cast<std::int16_t>(1 - stop);
    ASSERT_EQ(debugger->SetState(options), S_OK);
    ASSERT_EQ(test.studio->SetDebugger(debugger), S_OK);

    const VyrQelFrontMeshParameters parameters = FrontParameters(3.0, 0.3);
    EXPECT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, 0, 0), result);
    EXPECT_GE(face->GetNumberOf(VyrQelStTypeFace), 1);
    EXPECT_GT(edge->GetNumberOf(1), 0);  // split for interference, not emptied
    ASSERT_EQ(debugger->GetState(options), S_OK);
    EXPECT_EQ(options.Mode, 3);
    test.studio->SetDebugger(nullptr);
    debugger->Release();
    test.studio->Remove();
  }
}

TEST(FrontSpec, ATriangleSpecBesideABoundaryLayerCannotMeshAndSaysSoUnlessVolatile)
{
  VyrTestStudio test;
  VyrQelExtIStPartition* a = AddVertex(test, 1);
  VyrQelExtIStPartition* b = AddVertex(test, 2);
  VyrQelExtIStPartition1D* edge = AddEdge(test, 3, a, b, {0, 0, 10, 0});
  VyrQelExtIStPartition2D* face = FaceOnEdge(test, 4, edge);
  VyrIQelStSpec* layers = VyrTestActiveSpecOn(test.studio, edge, "VyrQelStudioBoundaryLayerSpecObj");
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(edge->GetActiveSpec(), layers);

  for (const auto& [lateType, reported] :
       {std::pair{"VyrQelStudioFrontTriaSpec", true}, std::pair{"VyrQelStudioFrontTriaSpecObj", false},
        std::pair{"VyrQelStudioFrontQuadSpec", false}})
  {
    SCOPED_TRACE(lateType);
    VyrQelErrorServices::ClearReportedErrors();
    VyrIQelStSpec* handle = nullptr;
    VyrEQelFrontStSpec* spec = MakeSpec(lateType, handle);
    ASSERT_NE(spec, nullptr);
    spec->SetStudio(test.studio);
    const double size = 2.0;
    spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
    VyrQelStListOfPartitions support(10);
    support.Add(face);
    ASSERT_EQ(spec->SetPartitions(support), S_OK);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    const bool triangles = spec->GetMethod() == VyrQelFrontTria;
    EXPECT_EQ(state, triangles ? VyrQelStSpecInvalid : VyrQelStSpecValid);
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    ASSERT_EQ(errors.size(), reported ? 1u : 0u);
    if (reported)
    {
      EXPECT_EQ(errors[0]->GetKey(), "MeshAroundHoleERR_0003");
      EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelStudioError");
      ASSERT_FALSE(errors[0]->GetNLSDiagnosticParams().empty());
      VyrUnicodeString name;
      layers->GetName(name);
      EXPECT_EQ(errors[0]->GetNLSDiagnosticParams()[0],
                name.IsEmpty() ? VyrUnicodeString("Mesh boundary layer specification") : name);
    }
    handle->Release();
  }
  VyrQelErrorServices::ClearReportedErrors();
  edge->RemoveSpec(layers, 0);
  layers->Release();
}

// Beside an edge whose own spec is neither a curve weld nor a boundary layer, a triangle spec can
// mesh its face and reports nothing.
TEST(FrontSpec, ATriangleSpecBesideAnOrdinaryEdgeSpecCanMesh)
{
  VyrTestStudio test;
  VyrQelExtIStPartition* a = AddVertex(test, 1);
  VyrQelExtIStPartition* b = AddVertex(test, 2);
  VyrQelExtIStPartition1D* edge = AddEdge(test, 3, a, b, {0, 0, 10, 0});
  VyrQelExtIStPartition2D* face = FaceOnEdge(test, 4, edge);
  VyrIQelStSpec* ordinary = VyrTestActiveSpecOn(test.studio, edge, "VyrQelStudioFrontQuadSpec");
  ASSERT_NE(ordinary, nullptr);
  VyrQelErrorServices::ClearReportedErrors();
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontTriaSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(test.studio);
  const double size = 2.0;
  spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_TRUE(VyrQelErrorServices::GetReportedErrors().empty());
  handle->Release();
  edge->RemoveSpec(ordinary, 0);
  ordinary->Release();
}

// A 40 x 40 square meshed every 2.5 around a hole of radius 4 at its centre whose closed edge has n
// nodes from the angle 0 clockwise; the studio has no feature recognition, so the hole is none it
// knows. The nearest boundary runs along the axes, and the ring of quadrangles that the front lays
// around the hole starts half an angular step off that direction: an even hole's nodes turn there
// along the circle, an odd one is meshed again with one edge fewer from a node there.
TEST(FrontSpec, AHoleTheStudioDoesNotKnowTurnsItsNodesOrIsMeshedAgainEven)
{
  constexpr double kPi = 3.14159265358979323846;
  const struct
  {
    int given;
    int kept;
  } cases[] = {{12, 12}, {8, 8}, {13, 12}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.given);
    PlateStudio plate(2.5);
    ASSERT_NE(plate.specs, nullptr);
    VyrTestStudio& test = plate.test;
    VyrQelExtIStPartition1D* hole = nullptr;
    VyrQelExtIStPartition2D* face = plate.HoleFace(20.0, 20.0, c.given, hole);
    ASSERT_NE(face, nullptr);

    const VyrQelFrontMeshParameters parameters = FrontParameters(2.5, 0.5);
    ASSERT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, /*optimizeHoles=*/1, 0), S_OK);
    EXPECT_GE(face->GetMeshState(), VyrQelStMeshMeshed);
    ExpectStudioSound(*test.studio);

    // The hole's nodes stand on the circle, half a step off the axes.
    ASSERT_EQ(hole->GetNumberOf(VyrQelStTypeEdge), c.kept);
    const double step = 360.0 / c.kept;
    int nodes = 0;
    for (VyrQelStObject* node = hole->GetFirst(VyrQelStTypeNode); node; node = node->GetNext(), ++nodes)
    {
      const double* at = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      EXPECT_NEAR(std::hypot(at[0] - 20.0, at[1] - 20.0), 4.0, 1e-5);
      const double angle = std::atan2(at[1] - 20.0, at[0] - 20.0) * 180.0 / kPi;
      const double off = std::fmod(angle + 720.0, step);
      EXPECT_NEAR(off, step / 2.0, 1e-3) << angle;
    }
    EXPECT_EQ(nodes, c.kept);
    // The elements cover the square but the hole's polygon, once.
    const double area = 1600.0 - 0.5 * c.kept * 16.0 * std::sin(2.0 * kPi / c.kept);
    EXPECT_NEAR(VyrTestArea(face), area, 1e-6 * area);
    test.studio->Remove();
  }
}

// A hole close to the bottom side of the square faces that side: the ring starts half an angular
// step above the direction of the side, just before the start of the hole's clockwise curve, so an
// even hole's nearest node turns back across that start. An odd hole whose closed edge has a
// reference point is meshed again from a node there, on the axis, not from the point it faces.
TEST(FrontSpec, AHoleNearASideTurnsItsNodesAcrossTheStartOfItsCurveOrStartsAtItsReferencePoint)
{
  constexpr double kPi = 3.14159265358979323846;
  const struct
  {
    int given;
    int kept;
    bool reference;
  } cases[] = {{12, 12, false}, {8, 8, false}, {13, 12, true}};
  for (const auto& [given, kept, reference] : cases)
  {
    SCOPED_TRACE(testing::Message() << given << (reference ? " from its reference point" : ""));
    PlateStudio plate(2.5);
    ASSERT_NE(plate.specs, nullptr);
    VyrTestStudio& test = plate.test;
    VyrQelExtIStPartition1D* hole = nullptr;
    VyrQelExtIStPartition2D* face = plate.HoleFace(20.0, 10.0, given, hole);
    ASSERT_NE(face, nullptr);
    if (reference)
    {
      // The point of the hole's first node, at the angle 0.
      const auto* first = static_cast<VyrQelStNode*>(hole->GetFirst(VyrQelStTypeNode));
      ASSERT_NE(first, nullptr);
      ASSERT_NE(first->GetPosition(), nullptr);
      const std::unique_ptr<VyrQelPointOnSupport> point(first->GetPosition()->Clone());
      hole->SetReferencePoint(point.get());
    }

    const VyrQelFrontMeshParameters parameters = FrontParameters(2.5, 0.5);
    ASSERT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, /*optimizeHoles=*/1, 0), S_OK);
    EXPECT_GE(face->GetMeshState(), VyrQelStMeshMeshed);
    ExpectStudioSound(*test.studio);

    ASSERT_EQ(hole->GetNumberOf(VyrQelStTypeEdge), kept);
    const double step = 360.0 / kept;
    int nodes = 0;
    for (VyrQelStObject* node = hole->GetFirst(VyrQelStTypeNode); node; node = node->GetNext(), ++nodes)
    {
      const double* at = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      EXPECT_NEAR(std::hypot(at[0] - 20.0, at[1] - 10.0), 4.0, 1e-5);
      const double angle = std::atan2(at[1] - 10.0, at[0] - 20.0) * 180.0 / kPi;
      const double off = std::fmod(angle + 720.0 + step / 2.0, step) - step / 2.0;
      EXPECT_NEAR(std::fabs(off), reference ? 0.0 : step / 2.0, 1e-3) << angle;
    }
    EXPECT_EQ(nodes, kept);
    const double area = 1600.0 - 0.5 * kept * 16.0 * std::sin(2.0 * kPi / kept);
    EXPECT_NEAR(VyrTestArea(face), area, 1e-6 * area);
    test.studio->Remove();
  }
}

// A hole whose closed edge runs counter-clockwise is taken against its direction by the face: the
// odd hole meshed again along its edge hands its nodes to the clockwise loop in reverse, and the
// ring closes round the hole without a crossing.
TEST(FrontSpec, AHoleTakenAgainstItsEdgeHandsItsNewNodesToTheLoopInReverse)
{
  constexpr double kPi = 3.14159265358979323846;
  PlateStudio plate(2.5);
  ASSERT_NE(plate.specs, nullptr);
  VyrTestStudio& test = plate.test;
  VyrQelExtIStPartition1D* hole = nullptr;
  VyrQelExtIStPartition2D* face = plate.HoleFace(20.0, 20.0, 13, hole, /*reversed=*/true);
  ASSERT_NE(face, nullptr);

  const VyrQelFrontMeshParameters parameters = FrontParameters(2.5, 0.5);
  ASSERT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, /*optimizeHoles=*/1, 0), S_OK);
  EXPECT_GE(face->GetMeshState(), VyrQelStMeshMeshed);
  ExpectStudioSound(*test.studio);
  ASSERT_EQ(hole->GetNumberOf(VyrQelStTypeEdge), 12);
  const double area = 1600.0 - 0.5 * 12 * 16.0 * std::sin(2.0 * kPi / 12);
  EXPECT_NEAR(VyrTestArea(face), area, 1e-6 * area);
  test.studio->Remove();
}

// A hole that may not be laid out again is left as it came: an odd one whose contour has a spec of
// its own keeps its count, and one with a frozen node keeps its nodes where they stand (on the
// axes, not half a step off them). An even one with a spec of its own still turns its nodes.
TEST(FrontSpec, AHoleWithASpecAndAnOddCountOrAFrozenNodeKeepsItsNodes)
{
  constexpr double kPi = 3.14159265358979323846;
  const struct
  {
    int given;
    bool withSpec;
    bool turned;
  } cases[] = {{13, true, false}, {12, false, false}, {12, true, true}};
  for (const auto& [given, withSpec, turned] : cases)
  {
    SCOPED_TRACE(testing::Message() << given << (withSpec ? " with a spec" : " frozen"));
    PlateStudio plate(2.5);
    ASSERT_NE(plate.specs, nullptr);
    VyrTestStudio& test = plate.test;
    VyrQelExtIStPartition1D* hole = nullptr;
    VyrQelExtIStPartition2D* face = plate.HoleFace(20.0, 20.0, given, hole);
    ASSERT_NE(face, nullptr);
    VyrIQelStSpec* own = nullptr;
    if (withSpec)
    {
      own = VyrTestActiveSpecOn(test.studio, hole, "VyrQelStudioFrontQuadSpec");
      ASSERT_NE(own, nullptr);
      const double size = 2.5;
      ASSERT_EQ(own->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);
    }
    else
      hole->GetFirst(VyrQelStTypeNode)->GetNext()->Freeze(0);

    const VyrQelFrontMeshParameters parameters = FrontParameters(2.5, 0.5);
    VyrTrace* print = VyrQelTraceServices::_Print;
    ASSERT_NE(print, nullptr);
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    print->ClearCapture();
    ASSERT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, /*optimizeHoles=*/1, 0), S_OK);
    const std::string said = print->GetCapture();
    print->ClearCapture();
    print->WriteToStandardOutput();
    print->SetActive(wasActive);
    EXPECT_EQ(said.find("with odd number of edges =13") != std::string::npos, given == 13) << said;
    EXPECT_GE(face->GetMeshState(), VyrQelStMeshMeshed);
    ExpectStudioSound(*test.studio);
    ASSERT_EQ(hole->GetNumberOf(VyrQelStTypeEdge), given);
    const double step = 360.0 / given;
    for (VyrQelStObject* node = hole->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    {
      const double* at = static_cast<VyrQelStNode*>(node)->GetCoordinates();
      const double angle = std::atan2(at[1] - 20.0, at[0] - 20.0) * 180.0 / kPi;
      const double off = std::fmod(angle + 720.0 + step / 2.0, step) - step / 2.0;
      EXPECT_NEAR(std::fabs(off), turned ? step / 2.0 : 0.0, 1e-3) << angle;
    }
    if (own)
    {
      hole->RemoveSpec(own, 0);
      own->Release();
    }
    test.studio->Remove();
  }
}

// The spec sizes its faces' boundary curves in the size map at its own mesh size and marks the map
// imposed; away from the boundary the map keeps its own sizes. Without a mesh size it does nothing.
TEST(FrontSpec, TheSizeMapTakesTheSpecsSizeAlongTheBoundaryOfItsFaces)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));  // 40 x 20 from (10, 10)
  ASSERT_TRUE(plate.flat.IsReady());
  VyrQelTessSupport* support = plate.flat.support.get();
  for (unsigned int k = 0; k < 4; ++k)
  {
    unsigned int n = 0;
    auto* edge = dynamic_cast<VyrQelExtIStPartition1D*>(plate.face->GetFathers(n)[k]->GetImpl());
    ASSERT_NE(edge, nullptr);
    auto* geometry = new VyrQelTessGeometryCurve(support);
    ASSERT_EQ(geometry->SetTessCurve(edge->GetCurve()), S_OK);
    edge->SetGeometry(geometry);
    geometry->Release();
  }
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontQuadSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(plate.flat.test.studio);
  VyrQelStListOfPartitions on(1);
  on.Add(plate.face);
  ASSERT_EQ(spec->SetPartitions(on), S_OK);

  auto* map = new VyrQelTessSizeMap(support, 0.1, 10.0, 0.0, 0.0);
  EXPECT_TRUE(FAILED(spec->UpdateSizeMap(map, nullptr)));  // no mesh size
  const double zero = 0.0;
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &zero), S_OK);
  EXPECT_EQ(spec->UpdateSizeMap(map, nullptr), S_FALSE);
  const double size = 2.0;
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);
  EXPECT_EQ(spec->UpdateSizeMap(nullptr, nullptr), E_UNEXPECTED);
  const auto sizeAt = [&](double x, double y) {
    const double xyz[3] = {x, y, 0.0};
    VyrQel2DPointOnSupport point(support, xyz);
    point.LocateOnSupport(nullptr, 0);
    double found = -1.0;
    EXPECT_EQ(map->GetSize(&point, found), S_OK);
    return found;
  };
  const std::pair<double, double> boundary[] = {{30.0, 10.0}, {50.0, 20.0}, {30.0, 30.0}, {10.0, 20.0}};
  for (const auto& [x, y] : boundary)
    EXPECT_NEAR(sizeAt(x, y), 10.0, 1e-5);
  ASSERT_EQ(spec->UpdateSizeMap(map, nullptr), S_OK);
  int imposed = 0;
  ASSERT_EQ(map->IsSizeImposed(imposed), S_OK);
  EXPECT_EQ(imposed, 2);
  // The map's nodes on the support's triangles that the curves cross take 2; a point between them
  // and a node further off takes a size between the two.
  for (const auto& [x, y] : boundary)
  {
    EXPECT_GE(sizeAt(x, y), 2.0 - 1e-5) << x << ", " << y;
    EXPECT_LT(sizeAt(x, y), 3.0) << x << ", " << y;
  }
  EXPECT_NEAR(sizeAt(90.0, 45.0), 10.0, 1e-5);
  map->Release();
  handle->Release();
}

// A user's front specification saved with a part gives its size, no sag and the minimum a tenth of
// the size; the part's quadrangle shape makes it mesh in quadrangles only.
TEST(FrontSpec, AUsersSpecificationGivesItsSizeAndThePartsShapeItsMethod)
{
  VyrTestHostPart part(VyrTestBodies::Plate(), "front");
  VyrTestDeclareSavedSpecificationType("VyrQelStudioFrontQuadSpec");
  VyrIQelLocalSpecification* local = part.Create("VyrQelStudioFrontQuadSpec");
  ASSERT_NE(local, nullptr);
  VyrTestStudio test;
  VyrIQelStSpec* handle = nullptr;
  VyrEQelFrontStSpec* spec = MakeSpec("VyrQelStudioFrontQuadSpec", handle);
  ASSERT_NE(spec, nullptr);
  spec->SetStudio(test.studio);
  EXPECT_TRUE(FAILED(spec->LoadAttributes(local)));  // no size saved
  local->SetAttribute("SizeValue", 4.0);
  ASSERT_EQ(spec->LoadAttributes(local), S_OK);
  VyrQelFrontMeshParameters parameters;
  ASSERT_EQ(spec->GetMeshParameters(parameters), S_OK);
  EXPECT_DOUBLE_EQ(parameters.MeshSize, 4.0);
  EXPECT_DOUBLE_EQ(parameters.MinSize, 0.4);
  EXPECT_DOUBLE_EQ(parameters.AbsoluteSag, 0.0);
  EXPECT_EQ(parameters.Method, VyrQelFrontal);

  part.Part()->SetParameter("Mesh", "ElementShape", 2);  // quadrangles
  ASSERT_EQ(spec->LoadAttributes(local), S_OK);
  ASSERT_EQ(spec->GetMeshParameters(parameters), S_OK);
  EXPECT_EQ(parameters.Method, VyrQelFrontQuadOnly);
  handle->Release();
}

// A small annulus that the front refuses (here for a method code it does not know) is retried as a
// mapped-free face by a spec of its own, which meshes it as a volatile spec does: the face and its
// free boundary edges are left smoothable.
TEST(FrontSpec, ASmallAnnulusTheFrontFailsIsRetriedByAVolatileMappedSpec)
{
  PlateStudio plate(10.0);
  ASSERT_NE(plate.specs, nullptr);
  VyrTestStudio& test = plate.test;
  VyrQelExtIStPartition1D* outer =
      VyrTestClosedEdge(test, 2, {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}});
  VyrQelExtIStPartition1D* hole = VyrTestClosedEdge(test, 3, VyrTestHole(10.0, 10.0, 4.0, 96));
  VyrTestBoundaryMesh* boundary = nullptr;
  const std::vector<VyrTestContourOfEdge> contours = {{outer, VyrTestRectangle(20.0, 20.0, 20.0)},
                                                      {hole, VyrTestHole(10.0, 10.0, 4.0, 6)}};
  VyrQelExtIStPartition2D* face =
      VyrTestMeshedContoursFace(test, *plate.specs, plate.support.get(), contours, boundary);
  ASSERT_NE(face, nullptr);

  VyrQelFrontMeshParameters parameters;
  parameters.MeshSize = 10.0;
  parameters.MinSize = 1.0;
  parameters.Method = static_cast<VyrQelFrontMethod>(8);
  EXPECT_EQ(VyrEQelFrontStSpec::MeshPartition(parameters, face, 0, 0, 0), S_OK);
  EXPECT_GE(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_GT(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(face->IsSmoothable(), 1);
  EXPECT_EQ(outer->IsSmoothable(), 1);
  EXPECT_EQ(hole->IsSmoothable(), 1);
  test.studio->Remove();
}
