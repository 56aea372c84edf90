// The mapped-free specification meshing the face of a 40 by 20 strip that the host meshed once: the
// face is emptied and meshed again by the specification. A volatile specification refuses opposite
// sides whose counts differ by more than half, so a bottom side frozen at 12 elements against a top
// side frozen at 6 makes it fail whatever its pattern would do, and the frontal fall-back takes the
// face: whole, with the boundary it asks for, in triangles when the split is asked, and nothing of
// it left registered. The default mesh that the quadrangle meshers' dedicated specification puts on
// a face without specification never leaves a bad element behind. With its pattern and nothing
// against it, the specification meshes the strip as the grid its sides ask for.
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStFace.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double kLength = 40.0;
constexpr double kWidth = 20.0;
constexpr double kSize = 5.0;
constexpr double kNear = 1e-6;
constexpr int kBottomElements = 12;
constexpr int kTopElements = 6;

VyrHostOptions Quads(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::QuadDominant;
  return options;
}

std::array<double, 3> Coordinates(VyrQelStObject* node)
{
  std::array<double, 3> xyz{};
  static_cast<VyrQelStNode*>(node)->GetCoordinates(xyz.data());
  return xyz;
}

// The strip meshed by the host at 5, its face emptied, then its bottom and top edges meshed again
// with 12 and 6 elements (or the counts given) and frozen; the ends keep their round(20 / 5) = 4.
struct EmptiedStrip
{
  explicit EmptiedStrip(int bottom = kBottomElements, int top = kTopElements)
      : body(VyrTestBodies::Strip(kLength, kWidth)), meshed(body.Get(), Quads(kSize))
  {
    if (!meshed.studio || meshed.faces.size() != 1)
      return;
    face = meshed.faces[0];
    face->Empty(0);
    VyrQelStListOfPartitions fathers(10);
    face->GetFathers(fathers);
    for (VyrIQelStPartition* edge : fathers)
    {
      unsigned int nbEnds = 0;
      VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
      for (unsigned int k = 0; k < nbEnds; ++k)
        if (!corners.IsIn(ends[k]))
          corners.Add(ends[k]);
      if (nbEnds != 2 || !ends[0]->GetFirst(VyrQelStTypeNode) || !ends[1]->GetFirst(VyrQelStTypeNode))
        continue;
      const double y0 = Coordinates(ends[0]->GetFirst(VyrQelStTypeNode))[1];
      const double y1 = Coordinates(ends[1]->GetFirst(VyrQelStTypeNode))[1];
      if (std::fabs(y0 - y1) > kNear)
        continue;
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = std::fabs(y0) < kNear ? bottom : top;
      edge->Empty(0);
      if (FAILED(VyrQelStMesher1D::Mesh(edge, distribution, 0)) || edge->GetNumberOf(1) != distribution.NbEdges)
        return;
      edge->Freeze();
      ++frozen;
    }
  }

  bool Ready() const { return face && frozen == 2 && corners.GetNumberOf() == 4; }

  // A mapped-free specification on the face made by the studio's specs manager, volatile and
  // falling back on failure as the rules make theirs; one reference for the caller.
  VyrIQelStSpec* Spec(const char* lateType = VyrEQelStMappedFreeSpec::kObjLateType)
  {
    VyrIQelStSpec* spec = meshed.MakeSpec(face, kSize, lateType);
    if (!spec)
      return nullptr;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &kSize);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    spec->SetVolatile(1);
    spec->SetKeepOnFailure(0);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    spec->ComputeState(state);
    return spec;
  }

  // The face's boundary nodes along the line y = at.
  int BoundaryNodesAt(double y) const
  {
    int count = 0;
    for (VyrQelStObject* node : meshed.BoundaryNodes(face))
      count += std::fabs(Coordinates(node)[1] - y) < kNear ? 1 : 0;
    return count;
  }
  int BoundaryNodesOnTheEnds() const
  {
    int count = 0;
    for (VyrQelStObject* node : meshed.BoundaryNodes(face))
    {
      const auto xyz = Coordinates(node);
      const bool end = std::fabs(xyz[0]) < kNear || std::fabs(xyz[0] - kLength) < kNear;
      count += end && xyz[1] > kNear && xyz[1] < kWidth - kNear ? 1 : 0;
    }
    return count;
  }

  VyrQelExtIStPartition* Face() const { return dynamic_cast<VyrQelExtIStPartition*>(face); }

  VyrBody_var body;
  VyrTestOpenStudio meshed;
  VyrIQelStPartition* face = nullptr;
  VyrQelStListOfPartitions corners{10};
  int frozen = 0;
};

// The corners turned, when they start on a short side, so that side 0 of the loop they cut is one
// of the strip's long sides.
void StartOnALongSide(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners)
{
  VyrQelStListOfPartitions edges(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  double first = 0.0;
  if (SUCCEEDED(VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, sideStart, orientation)) &&
      nbSides == 4)
    for (int i = sideStart[0]; i < sideStart[1]; ++i)
    {
      double length = 0.0;
      VyrQelStServices::ComputeLength(edges[i], length);
      first += length;
    }
  delete[] sideStart;
  delete[] orientation;
  if (first > 0.5 * (kLength + kWidth))
    return;
  VyrQelStListOfPartitions turned(10);
  for (int k = 1; k <= 4; ++k)
    turned.Add(corners[k % 4]);
  corners = turned;
}
}  // namespace

TEST(MappedFreeMeshing, AFailureFallsBackToAFrontalSpecificationThatMeshesTheWholeFace)
{
  struct Case
  {
    const char* name;
    int keepBoundary;
    int splitMode;
  };
  for (const Case& c : {Case{"boundary meshed again", 0, 0}, Case{"boundary kept", 1, 0},
                        Case{"split: triangles", 0, 1}})
  {
    SCOPED_TRACE(c.name);
    EmptiedStrip strip;
    ASSERT_TRUE(strip.Ready());
    VyrIQelStSpec* spec = strip.Spec();
    ASSERT_NE(spec, nullptr);
    spec->SetLocalSpecification(VyrUnicodeString("KeepBoundaryMesh"), 1, &c.keepBoundary);
    spec->SetLocalSpecification(VyrUnicodeString("SplitMode"), 1, &c.splitMode);
    auto* mappedFree = dynamic_cast<VyrEQelStMappedFreeSpec*>(spec->GetImpl());
    ASSERT_NE(mappedFree, nullptr);

    // The boundary as the specification meshes it: the frozen sides stay, the ends take 4 at 5.
    int nbBoundary = 0;
    ASSERT_EQ(mappedFree->MeshBoundary(strip.face, nbBoundary, -1.0), S_OK);
    EXPECT_EQ(nbBoundary, kBottomElements + kTopElements + 2 * 4);
    const std::set<VyrQelStObject*> boundary = strip.meshed.BoundaryNodes(strip.face);
    const unsigned int registered = strip.meshed.studio->GetSpecManager()->GetNumberOfRegisteredSpecs();

    EXPECT_TRUE(SUCCEEDED(spec->UpdateMesh(nullptr)));
    EXPECT_EQ(strip.face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_NEAR(VyrTestArea(strip.Face()), kLength * kWidth, 1e-6 * kLength * kWidth);
    EXPECT_EQ(strip.BoundaryNodesAt(0.0), kBottomElements + 1);
    EXPECT_EQ(strip.BoundaryNodesAt(kWidth), kTopElements + 1);
    EXPECT_EQ(strip.BoundaryNodesOnTheEnds(), 2 * 3);
    if (c.keepBoundary)
    {
      EXPECT_EQ(strip.meshed.BoundaryNodes(strip.face), boundary);
    }
    if (c.splitMode)
    {
      EXPECT_EQ(VyrTestCountFaces(strip.Face(), 4), 0);
    }
    else
    {
      EXPECT_GT(VyrTestCountFaces(strip.Face(), 4), 0);
    }
    EXPECT_EQ(strip.meshed.studio->GetSpecManager()->GetNumberOfRegisteredSpecs(), registered);
    EXPECT_TRUE(StudioIsSound(*strip.meshed.studio));
    spec->Release();
  }
}

TEST(MappedFreeMeshing, SidesTenTimesApartAreTracedAndRefusedOnlyWhenSwitchedTo)
{
  // The bottom frozen at 40 elements against a top at 3: more than ten times as many. A specification
  // that is neither volatile nor perpetual names the face's domain and its centre, and goes on with
  // its pattern; with the switch on it refuses the face, and keeping its failures it says so.
  const auto update = [](std::string* trace) {
    EmptiedStrip strip(40, 3);
    if (!strip.Ready())
      return E_UNEXPECTED;
    VyrIQelStSpec* spec = strip.Spec();
    if (!spec)
      return E_UNEXPECTED;
    spec->SetVolatile(0);
    spec->SetKeepOnFailure(1);
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    const HRESULT result = spec->UpdateMesh(nullptr);
    if (trace)
    {
      const unsigned int domain = strip.meshed.studio->GetSupport(strip.face)->GetTag();
      *trace = print->GetCapture() + "|" + std::to_string(domain);
    }
    print->ClearCapture();
    print->SetActive(wasActive);
    spec->Release();
    return result;
  };

  // The switch is read once per process: a fresh process, started with it set, refuses the face.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelNoExcessiveMapTransition", "1", 1);
  EXPECT_EXIT(std::_Exit(update(nullptr) == E_FAIL ? 0 : 1), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelNoExcessiveMapTransition");

  std::string trace;
  EXPECT_EQ(update(&trace), S_OK);
  const std::string domain = trace.substr(trace.rfind('|') + 1);
  const std::size_t at = trace.find("Excessive mesh transitions for domain: " + domain + " (");
  ASSERT_NE(at, std::string::npos) << trace;
  double center[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(std::sscanf(trace.c_str() + trace.find('(', at) + 1, "%lf %lf %lf", &center[0], &center[1], &center[2]),
            3);
  EXPECT_NEAR(center[0], 0.5 * kLength, 1.0);
  EXPECT_NEAR(center[1], 0.5 * kWidth, 1.0);
}

TEST(MappedFreeMeshing, TheDefaultMeshLeavesNoBadElementAndAKeptFailureLeavesTheInsideEmpty)
{
  for (const int keepOnFailure : {0, 1})
  {
    SCOPED_TRACE(keepOnFailure ? "the failure is kept" : "the failure falls back");
    EmptiedStrip strip;
    ASSERT_TRUE(strip.Ready());
    VyrIQelStSpec* spec = strip.Spec();
    ASSERT_NE(spec, nullptr);
    spec->SetKeepOnFailure(keepOnFailure);
    // The dedicated specification holds no partition: it takes the face it is given.
    VyrQelStListOfPartitions none(10);
    spec->SetPartitions(none);

    const HRESULT result = spec->UpdateMesh(strip.face);
    if (keepOnFailure)
    {
      EXPECT_TRUE(FAILED(result));
      EXPECT_EQ(strip.face->GetNumberOf(2), 0);
      EXPECT_EQ(strip.BoundaryNodesAt(0.0), kBottomElements + 1);
    }
    else if (result == S_OK)
    {
      EXPECT_EQ(strip.face->GetMeshState(), VyrQelStMeshMeshed);
      int bad = 1;
      ASSERT_EQ(VyrEQelStMappedFreeSpec::HasBadElement(strip.face, bad), S_OK);
      EXPECT_EQ(bad, 0);
    }
    else
    {
      EXPECT_EQ(result, S_FALSE);
      EXPECT_EQ(strip.face->GetNumberOf(2), 0);
    }
    EXPECT_TRUE(StudioIsSound(*strip.meshed.studio));
    spec->Release();
  }
}

TEST(MappedFreeMeshing, ABadElementIsFoundAmongGoodOnes)
{
  // The flat studio rates the largest angle: a quadrangle with an angle of about 171 degrees is bad.
  for (const bool withBad : {false, true})
  {
    SCOPED_TRACE(withBad ? "a flat quadrangle" : "squares only");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.Grid(2, 1, 5.0, 10.0, 10.0);
    if (withBad)
      flat.Face({flat.Node(30.0, 10.0), flat.Node(40.0, 10.0), flat.Node(40.0, 12.0), flat.Node(35.0, 11.4)});
    int found = -1;
    ASSERT_EQ(VyrEQelStMappedFreeSpec::HasBadElement(flat.face, found), S_OK);
    EXPECT_EQ(found, withBad ? 1 : 0);
  }
  int found = -1;
  EXPECT_EQ(VyrEQelStMappedFreeSpec::HasBadElement(nullptr, found), E_INVALIDARG);
  EXPECT_EQ(found, 0);
}

TEST(MappedFreeMeshing, OptimisingOnlySetsTheOptimisedFlagUnlessLayersAreCondensed)
{
  EmptiedStrip strip;
  ASSERT_TRUE(strip.Ready());
  VyrIQelStSpec* spec = strip.Spec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->IsOptimized(), 0);
  EXPECT_EQ(spec->OptimizeMesh(1), S_OK);
  EXPECT_EQ(spec->IsOptimized(), 1);
  // A successful update clears it again.
  EXPECT_TRUE(SUCCEEDED(spec->UpdateMesh(nullptr)));
  EXPECT_EQ(spec->IsOptimized(), 0);
  spec->Release();
}

TEST(MappedFreeMeshing, LayersBeyondTheRequestedOnesAreCondensedOneAtATime)
{
  // The host meshes the 40 by 20 strip at 5 as a grid of 8 by 4 quadrangles; sides 0 and 2 carry 8
  // mesh edges each. Asking 3 layers condenses one layer across the strip (7 by 4 left); asking 8
  // or more leaves the grid. A minimum of 3 layers condenses one only when a row is thin: a row of
  // 2 gives each of the 8 edges 1 / 4, not above the studio's minimum size of 1, and at 5 it asks
  // far fewer than 8 edges; a row of 30 asks 6 but gives each edge 3.75. A minimum needs a positive
  // size to compare with.
  struct Case
  {
    int layers;
    int minLayers;
    double row;
    double size;
    int quadrangles;
    HRESULT result;
  };
  for (const Case& c : {Case{3, 0, 40.0, kSize, 7 * 4, S_OK}, Case{8, 0, 40.0, kSize, 8 * 4, S_OK},
                        Case{10, 0, 40.0, kSize, 8 * 4, S_OK}, Case{0, 3, 2.0, kSize, 7 * 4, S_OK},
                        Case{0, 3, 30.0, kSize, 8 * 4, S_OK}, Case{0, 3, 2.0, 0.0, 8 * 4, E_FAIL}})
  {
    SCOPED_TRACE(testing::Message() << c.layers << " layers, " << c.minLayers << " at least, rows of " << c.row
                                    << ", size " << c.size);
    const VyrBody_var body = VyrTestBodies::Strip(kLength, kWidth);
    VyrTestOpenStudio meshed(body.Get(), Quads(kSize));
    ASSERT_EQ(meshed.faces.size(), 1u);
    auto* face = dynamic_cast<VyrQelExtIStPartition*>(meshed.faces[0]);
    ASSERT_EQ(VyrTestCountFaces(face, 4), 8 * 4);
    ASSERT_EQ(VyrTestCountFaces(face, 3), 0);
    VyrQelStListOfPartitions corners(10);
    unsigned char isRectangle = 0;
    ASSERT_TRUE(SUCCEEDED(VyrQelExtIStPartition2D::RecognizeRectangle(face, kSize, 30.0, isRectangle, corners)));
    ASSERT_EQ(corners.GetNumberOf(), 4);
    StartOnALongSide(face, corners);
    VyrIQelStSpec* spec = meshed.MakeSpec(face, kSize, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(spec, nullptr);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &kSize);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    auto* mappedFree = dynamic_cast<VyrEQelStMappedFreeSpec*>(spec->GetImpl());
    ASSERT_NE(mappedFree, nullptr);
    ASSERT_EQ(mappedFree->ComputeNumberOfEdges(), S_OK);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &c.size);
    const double rows[5] = {40.0, 40.0, c.row, 40.0, 40.0};
    EXPECT_EQ(mappedFree->CondenseExtraLayers(5, rows, c.layers, c.minLayers), c.result);
    EXPECT_EQ(VyrTestCountFaces(face, 4), c.quadrangles);
    EXPECT_NEAR(VyrTestArea(face), kLength * kWidth, 1e-6 * kLength * kWidth);
    EXPECT_TRUE(StudioIsSound(*meshed.studio));
    spec->Release();
  }
}

namespace
{
// The number of face elements around each node of the face.
std::map<VyrQelStObject*, int> ElementsAroundNodes(VyrIQelStPartition* face)
{
  std::map<VyrQelStObject*, int> around;
  VyrQelStListOfObjects elements(10);
  face->GetComposition(VyrQelStTypeFace, elements);
  for (VyrQelStObject* element : elements)
  {
    VyrQelStListOfObjects nodes(4);
    element->GetComposition(nodes);
    for (VyrQelStObject* node : nodes)
      ++around[node];
  }
  return around;
}
}  // namespace

TEST(MappedFreeMeshing, ThePatternMeshesARectangleAsAGridAndMeshOnlyLeavesTheFlagsAlone)
{
  // The 40 by 20 strip at 5, its face emptied with the host's boundary kept: with its four vertices
  // as corners the sides take round(40 / 5) = 8 and round(20 / 5) = 4, and the pattern fills the
  // face with the 8 by 4 grid, every inner node in four quadrangles. Checked and cleaned, a mapped
  // mesh of a lasting specification is left not smoothable; "MeshOnly" leaves the flag as it was.
  for (const int meshOnly : {0, 1})
  {
    SCOPED_TRACE(meshOnly ? "mesh only" : "checked and cleaned");
    const VyrBody_var body = VyrTestBodies::Strip(kLength, kWidth);
    VyrTestOpenStudio meshed(body.Get(), Quads(kSize));
    ASSERT_EQ(meshed.faces.size(), 1u);
    VyrIQelStPartition* face = meshed.faces[0];
    face->Empty(0);
    ASSERT_EQ(face->GetNumberOf(2), 0);
    face->SetSmoothable(1, 0);
    VyrQelStListOfPartitions corners(10);
    VyrQelStListOfPartitions fathers(10);
    face->GetFathers(fathers);
    for (VyrIQelStPartition* edge : fathers)
    {
      unsigned int nbEnds = 0;
      VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
      for (unsigned int k = 0; k < nbEnds; ++k)
        if (!corners.IsIn(ends[k]))
          corners.Add(ends[k]);
    }
    ASSERT_EQ(corners.GetNumberOf(), 4);

    VyrIQelStSpec* spec = meshed.MakeSpec(face, kSize, VyrEQelStMappedFreeSpec::kObjLateType);
    ASSERT_NE(spec, nullptr);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &kSize);
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
    spec->SetLocalSpecification(VyrUnicodeString("MeshOnly"), 1, &meshOnly);
    spec->SetKeepOnFailure(1);
    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    spec->ComputeState(state);

    EXPECT_EQ(spec->UpdateMesh(nullptr), S_OK);
    auto* face2D = dynamic_cast<VyrQelExtIStPartition*>(face);
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_EQ(VyrTestCountFaces(face2D, 4), 8 * 4);
    EXPECT_EQ(VyrTestCountFaces(face2D, 3), 0);
    EXPECT_NEAR(VyrTestArea(face2D), kLength * kWidth, 1e-6 * kLength * kWidth);
    const std::set<VyrQelStObject*> boundary = meshed.BoundaryNodes(face);
    EXPECT_EQ(boundary.size(), 2u * (8 + 4));
    int inner = 0;
    for (const auto& [node, count] : ElementsAroundNodes(face))
      if (!boundary.count(node))
      {
        ++inner;
        EXPECT_EQ(count, 4);
      }
    EXPECT_EQ(inner, 7 * 3);
    EXPECT_EQ(face->IsSmoothable(), meshOnly ? 1 : 0);
    EXPECT_TRUE(StudioIsSound(*meshed.studio));
    spec->Release();
  }
}

TEST(MappedFreeMeshing, TheDefaultMeshFindsTheCornersOfARectangleAndMeshesItAsAGrid)
{
  // The dedicated specification given the strip's emptied face: the rectangle's four vertices
  // become its "Corners", the face its partitions with the boundary, and the pattern meshes the
  // 8 by 4 grid that the sides ask for at 5, with no bad element.
  const VyrBody_var body = VyrTestBodies::Strip(kLength, kWidth);
  VyrTestOpenStudio meshed(body.Get(), Quads(kSize));
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  face->Empty(0);
  VyrIQelStSpec* spec = meshed.MakeSpec(face, kSize, VyrEQelStMappedFreeSpec::kObjLateType);
  ASSERT_NE(spec, nullptr);
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &kSize);
  spec->SetKeepOnFailure(1);
  VyrQelStListOfPartitions none(10);
  spec->SetPartitions(none);

  EXPECT_EQ(spec->UpdateMesh(face), S_OK);
  VyrQelStListOfPartitions corners(10);
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("Corners"), corners), S_OK);
  EXPECT_EQ(corners.GetNumberOf(), 4);
  for (VyrIQelStPartition* corner : corners)
    EXPECT_EQ(corner->GetDimension(), 0);
  auto* face2D = dynamic_cast<VyrQelExtIStPartition*>(face);
  EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(VyrTestCountFaces(face2D, 4), 8 * 4);
  EXPECT_EQ(VyrTestCountFaces(face2D, 3), 0);
  int bad = 1;
  ASSERT_EQ(VyrEQelStMappedFreeSpec::HasBadElement(face, bad), S_OK);
  EXPECT_EQ(bad, 0);
  EXPECT_TRUE(StudioIsSound(*meshed.studio));
  spec->Release();
}
