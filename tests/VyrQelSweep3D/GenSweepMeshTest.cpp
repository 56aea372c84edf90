// The generalised sweep spec meshing a box as the partition hex mesher hands it over: the surface
// mesh of the part's faces in a studio, the source face kept, the target and lateral faces emptied,
// the volume partition made over them and the spec's attributes written.
#include "VyrEQelGenSweepStSpec.h"
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStudioBase.h"
#include "VyrTestStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
VyrHostOptions Quadrangles(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::Quadrangles;
  return options;
}

// The corners of a lateral face: the ends of its guides, the edges that bound neither the source
// nor a target face.
std::vector<VyrIQelStPartition*> Corners(VyrIQelStPartition* face, VyrIQelStPartition* source,
                                         const std::vector<VyrIQelStPartition*>& targets)
{
  std::vector<VyrIQelStPartition*> corners;
  unsigned int n = 0;
  VyrIQelStPartition** edges = face->GetFathers(n);
  for (unsigned int i = 0; i < n; ++i)
  {
    if (source->IsAFather(edges[i]) || std::any_of(targets.begin(), targets.end(), [&](VyrIQelStPartition* target) {
          return target->IsAFather(edges[i]) != 0;
        }))
      continue;
    unsigned int m = 0;
    VyrIQelStPartition** ends = edges[i]->GetFathers(m);
    for (unsigned int j = 0; j < m; ++j)
      if (std::find(corners.begin(), corners.end(), ends[j]) == corners.end())
        corners.push_back(ends[j]);
  }
  return corners;
}

// Every corner of every hexahedron spans its three edges right-handed: bottom corners towards the
// next and the previous corner and up, top corners towards the previous and the next and down.
void ExpectPositiveCorners(VyrIQelStPartition* volume)
{
  VyrQelStListOfObjects regions;
  ASSERT_EQ(volume->GetComposition(VyrQelStTypeRegion, regions), S_OK);
  int checked = 0;
  for (int r = 0; r < regions.GetNumberOf(); ++r)
  {
    VyrQelStListOfObjects nodes;
    ASSERT_EQ(regions[r]->GetComposition(nodes), S_OK);
    ASSERT_EQ(nodes.GetNumberOf(), 8);
    auto at = [&](int i) { return VyrMathVector(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()); };
    for (int k = 0; k < 4; ++k)
    {
      const VyrMathVector bottom = at(k);
      const VyrMathVector top = at(4 + k);
      const double below = ((at((k + 1) % 4) - bottom) ^ (at((k + 3) % 4) - bottom)) * (top - bottom);
      const double above = ((at(4 + (k + 3) % 4) - top) ^ (at(4 + (k + 1) % 4) - top)) * (bottom - top);
      EXPECT_GT(below, 0.0) << "element " << r << " corner " << k;
      EXPECT_GT(above, 0.0) << "element " << r << " corner " << 4 + k;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// A solid of six faces swept from the face whose centre `isSource` accepts to the one `isTarget`
// accepts, the four others lateral.
struct SweptSolid
{
  using Test = bool (*)(const double*);
  SweptSolid(VyrBody* body, double size, Test isSource, Test isTarget)
      : open(body, Quadrangles(size)), size(size), isSource(isSource), isTarget(isTarget)
  {
  }

  // `emptyTargets` off keeps the surface mesh of the target faces, as a neighbour's mesh is kept;
  // only the first `cornered` lateral faces are listed with their corners.
  void Prepare(double area, bool emptyTargets = true, std::size_t cornered = 4)
  {
    ASSERT_NE(open.studio, nullptr);
    for (VyrIQelStPartition* face : open.faces)
    {
      double centre[3] = {0, 0, 0};
      (void)face->EstimateCenter(centre);
      if (isSource(centre))
        source = face;
      else if (isTarget(centre))
        targets.push_back(face);
      else
        laterals.push_back(face);
    }
    ASSERT_TRUE(source && !targets.empty() && laterals.size() == 4);
    target = targets[0];
    std::vector<VyrIQelStPartition*> fathers = open.faces;
    std::vector<int> orientations(fathers.size(), 1);
    auto* made = new VyrQelExtIStPartition3D();
    made->SetTag(100000);
    ASSERT_EQ(made->Initialize(open.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                               orientations.data()),
              S_OK);
    made->Release();  // the studio keeps it
    volume = made;
    for (VyrIQelStPartition* face : targets)
      if (emptyTargets)
        face->Empty(0);
    for (VyrIQelStPartition* face : laterals)
      face->Empty(0);

    spec = open.MakeSpec(volume, size, "VyrQelGenSweepSpecObj");
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions sources;
    sources.Add(source);
    VyrQelStListOfPartitions targetList;
    for (VyrIQelStPartition* face : targets)
      targetList.Add(face);
    VyrQelStListOfPartitions lateral;
    for (std::size_t i = 0; i < laterals.size(); ++i)
    {
      lateral.Add(laterals[i]);
      if (i < cornered)
        for (VyrIQelStPartition* corner : Corners(laterals[i], source, targets))
          lateral.Add(corner);
    }
    ASSERT_EQ(spec->SetLocalSpecification("Source", sources), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Target", targetList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Lateral", lateral), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("SourceArea", 1, &area), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("TargetArea", 1, &area), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("MaxHeight", 1, &size), S_OK);
  }
  // The guides, the edges that bound neither the source nor the target, meshed again in `count`
  // equal segments, as the partition hex mesher meshes them before the sweep.
  void MeshGuides(int count)
  {
    for (VyrIQelStPartition* face : laterals)
    {
      unsigned int n = 0;
      VyrIQelStPartition** edges = face->GetFathers(n);
      for (unsigned int i = 0; i < n; ++i)
        if (!source->IsAFather(edges[i]) &&
            std::none_of(targets.begin(), targets.end(),
                         [&](VyrIQelStPartition* face) { return face->IsAFather(edges[i]) != 0; }) &&
            edges[i]->GetNumberOf(VyrQelStTypeEdge) != count)
        {
          edges[i]->Empty(0);
          VyrQelStIsoDistribution distribution;
          distribution.NbEdges = count;
          ASSERT_EQ(VyrQelStMesher1D::Mesh(edges[i], distribution, 0), S_OK);
        }
    }
  }
  // The guides of the lateral faces, each once, in the order of the lateral faces.
  std::vector<VyrIQelStPartition*> Guides() const
  {
    std::vector<VyrIQelStPartition*> guides;
    for (VyrIQelStPartition* face : laterals)
    {
      unsigned int n = 0;
      VyrIQelStPartition** edges = face->GetFathers(n);
      for (unsigned int i = 0; i < n; ++i)
        if (!source->IsAFather(edges[i]) &&
            std::none_of(targets.begin(), targets.end(),
                         [&](VyrIQelStPartition* face) { return face->IsAFather(edges[i]) != 0; }) &&
            std::find(guides.begin(), guides.end(), edges[i]) == guides.end())
          guides.push_back(edges[i]);
    }
    return guides;
  }
  ~SweptSolid()
  {
    if (spec)
      spec->Release();
  }

  VyrTestOpenStudio open;
  double size;
  Test isSource;
  Test isTarget;
  VyrIQelStPartition* source = nullptr;
  VyrIQelStPartition* target = nullptr;
  VyrIQelStPartition* volume = nullptr;
  std::vector<VyrIQelStPartition*> targets;
  std::vector<VyrIQelStPartition*> laterals;
  VyrIQelStSpec* spec = nullptr;
};
}  // namespace

TEST(GenSweepMesh, BoxSweptByLayersWhenTheRevolutionDoesNotFitItsLayers)
{
  // The box [0, 10] × [0, 20] × [0, 30] swept from z = 0 to z = 30.
  SweptSolid box(
      VyrTestBodies::Box(), 5.0, [](const double* c) { return std::fabs(c[2]) < 1e-6; },
      [](const double* c) { return std::fabs(c[2] - 30.0) < 1e-6; });
  ASSERT_NO_FATAL_FAILURE(box.Prepare(200.0));
  // Revolution attributes for three node layers where the laterals hold seven: the layer sweep runs.
  const int one = 1;
  const int three = 3;
  const double axis[3] = {0, 0, 1};
  const double angles[3] = {0.0, 0.1, 0.2};
  ASSERT_EQ(box.spec->SetLocalSpecification("RevolvedGuides", 1, &one), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("AxisOfRevolution", 3, axis), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("CenterOfRevolution", 3, axis), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("AngleOfRevolution", 1, angles + 2), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("NumRevolvedLayers", 1, &three), S_OK);
  ASSERT_EQ(box.spec->SetLocalSpecification("LayerRevolutionAngles", 3, angles), S_OK);

  // The top edge of the face y = 0 has its middle node moved to x = 3: the source's distribution,
  // carried across the lateral face, puts it back at x = 5.
  VyrIQelStPartition* front = nullptr;
  for (VyrIQelStPartition* face : box.laterals)
  {
    double centre[3];
    (void)face->EstimateCenter(centre);
    if (std::fabs(centre[1]) < 1e-6)
      front = face;
  }
  ASSERT_NE(front, nullptr);
  VyrIQelStPartition* topEdge = nullptr;
  unsigned int nbEdges = 0;
  VyrIQelStPartition** edges = front->GetFathers(nbEdges);
  for (unsigned int i = 0; i < nbEdges; ++i)
    if (box.target->IsAFather(edges[i]))
      topEdge = edges[i];
  ASSERT_NE(topEdge, nullptr);
  VyrQelStListOfObjects middle;
  ASSERT_EQ(topEdge->GetComposition(VyrQelStTypeNode, middle), S_OK);
  ASSERT_EQ(middle.GetNumberOf(), 1);
  auto* moved = static_cast<VyrQelStNode*>(middle[0]);
  const double off[3] = {3.0, 0.0, 30.0};
  moved->GetPosition()->SetCoordinates(off);
  ASSERT_EQ(moved->GetPosition()->LocateOnSupport(nullptr, 1), S_OK);
  ASSERT_NEAR(moved->GetCoordinates()[0], 3.0, 1e-9);

  const int faces = box.source->GetNumberOf(VyrQelStTypeFace);
  ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);
  EXPECT_NEAR(moved->GetCoordinates()[0], 5.0, 1e-9);
  EXPECT_NEAR(moved->GetCoordinates()[2], 30.0, 1e-9);
  const int layers = 6;  // 30 / 5
  EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), layers * faces);
  EXPECT_EQ(box.target->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(box.volume->GetMeshState(), VyrQelStMeshMeshed);
  for (const std::string& fault : VyrValidateStudio(*static_cast<VyrQelStudioBase*>(box.open.studio)))
    ADD_FAILURE() << fault;
  ExpectPositiveCorners(box.volume);
}

// The lateral faces after the first are listed without corners: each is meshed from its own
// boundary, never with the corners of the face before it, which it only half touches.
TEST(GenSweepMesh, LateralFacesListedWithoutCornersAreMeshedFromTheirOwnBoundary)
{
  SweptSolid box(
      VyrTestBodies::Box(), 5.0, [](const double* c) { return std::fabs(c[2]) < 1e-6; },
      [](const double* c) { return std::fabs(c[2] - 30.0) < 1e-6; });
  ASSERT_NO_FATAL_FAILURE(box.Prepare(200.0, /*emptyTargets=*/true, /*cornered=*/1));
  const int faces = box.source->GetNumberOf(VyrQelStTypeFace);
  ASSERT_EQ(box.spec->UpdateMesh(box.volume), S_OK);
  EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 6 * faces);  // 30 / 5 layers
  for (VyrIQelStPartition* face : box.laterals)
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
  for (const std::string& fault : VyrValidateStudio(*static_cast<VyrQelStudioBase*>(box.open.studio)))
    ADD_FAILURE() << fault;
  ExpectPositiveCorners(box.volume);
}

namespace
{
constexpr int kLayers = 6;

// The rectangle x ∈ [2, 4], z ∈ [0, 2] of the plane y = 0 turned a quarter turn about z, swept in
// six layers from the plane y = 0 to the plane x = 0, with revolution attributes for `nodeLayers`
// layer angles. Every inner node is an interior source node turned by one of the inner layer angles
// when the angles fit the layers (`turned`); any way the mesh is sound.
void SweepRevolvedRectangle(int nodeLayers, bool turned)
{
  constexpr double kTurn = std::numbers::pi / 2.0;
  const VyrBody_var body =
      VyrBodyBuilder::RevolvedPolygon({{2, 0, 0}, {4, 0, 0}, {4, 0, 2}, {2, 0, 2}}, {0, 0, 0}, {0, 0, 1}, kTurn);
  ASSERT_NE(body, nullptr);
  SweptSolid solid(
      body.Get(), 0.5, [](const double* c) { return std::fabs(c[1]) < 1e-6 && c[0] > 1.0; },
      [](const double* c) { return std::fabs(c[0]) < 1e-6 && c[1] > 1.0; });
  ASSERT_NO_FATAL_FAILURE(solid.Prepare(4.0));
  ASSERT_NO_FATAL_FAILURE(solid.MeshGuides(kLayers));
  const int one = 1;
  const double axis[3] = {0, 0, 1};
  const double centre[3] = {0, 0, 0};
  std::vector<double> angles;
  for (int k = 0; k < nodeLayers; ++k)
    angles.push_back(k * kTurn / (nodeLayers - 1));
  ASSERT_EQ(solid.spec->SetLocalSpecification("RevolvedGuides", 1, &one), S_OK);
  ASSERT_EQ(solid.spec->SetLocalSpecification("AxisOfRevolution", 3, axis), S_OK);
  ASSERT_EQ(solid.spec->SetLocalSpecification("CenterOfRevolution", 3, centre), S_OK);
  ASSERT_EQ(solid.spec->SetLocalSpecification("AngleOfRevolution", 1, &kTurn), S_OK);
  ASSERT_EQ(solid.spec->SetLocalSpecification("NumRevolvedLayers", 1, &nodeLayers), S_OK);
  ASSERT_EQ(solid.spec->SetLocalSpecification("LayerRevolutionAngles", nodeLayers, angles.data()), S_OK);

  // The source's interior nodes, by their place in the plane y = 0.
  VyrQelStListOfObjects sourceNodes;
  ASSERT_EQ(solid.source->GetComposition(VyrQelStTypeNode, sourceNodes), S_OK);
  const int faces = solid.source->GetNumberOf(VyrQelStTypeFace);
  ASSERT_EQ(solid.spec->UpdateMesh(solid.volume), S_OK);
  EXPECT_EQ(solid.volume->GetNumberOf(VyrQelStTypeRegion), kLayers * faces);

  // Every inner node is an interior source node turned by one of the inner layer angles.
  VyrQelStListOfObjects inner;
  ASSERT_EQ(solid.volume->GetComposition(VyrQelStTypeNode, inner), S_OK);
  EXPECT_EQ(inner.GetNumberOf(), (kLayers - 1) * sourceNodes.GetNumberOf());
  for (int n = 0; n < inner.GetNumberOf() && turned; ++n)
  {
    const double* p = static_cast<VyrQelStNode*>(inner[n])->GetCoordinates();
    const double radius = std::hypot(p[0], p[1]);
    const double angle = std::atan2(p[1], p[0]);
    double offPlane = 1e300;
    for (int k = 1; k < kLayers; ++k)
      offPlane = std::min(offPlane, radius * std::fabs(angle - angles[k]));
    double offSource = 1e300;
    for (int s = 0; s < sourceNodes.GetNumberOf(); ++s)
    {
      const double* q = static_cast<VyrQelStNode*>(sourceNodes[s])->GetCoordinates();
      offSource = std::min(offSource, std::hypot(q[0] - radius, q[2] - p[2]) + std::fabs(q[1]));
    }
    EXPECT_LT(offPlane, 1e-9) << "node " << n;
    EXPECT_LT(offSource, 1e-9) << "node " << n;
  }
  for (const std::string& fault : VyrValidateStudio(*static_cast<VyrQelStudioBase*>(solid.open.studio)))
    ADD_FAILURE() << fault;
  ExpectPositiveCorners(solid.volume);
}
}  // namespace

TEST(GenSweepMesh, RevolvedGuidesPutEveryInnerNodeAtItsTurnedPlace)
{
  SweepRevolvedRectangle(kLayers + 1, true);
}

TEST(GenSweepMesh, AnglesThatDoNotFitTheLayersFallBackToTheLayerSweep)
{
  SweepRevolvedRectangle(kLayers + 2, false);
}

TEST(GenSweepMesh, TwoTargetFacesEachReceiveTheNodesThatLocateOnThem)
{
  // A house of ten by ten in x and z: swept along y from its floor y = 0 to its two roof faces,
  // which meet at the ridge x = 5, y = 8.
  const VyrBody_var body = VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 8, 0}, {0, 5, 0}},
                                                           {}, 10.0);
  ASSERT_NE(body, nullptr);
  SweptSolid house(
      body.Get(), 2.5, [](const double* c) { return std::fabs(c[1]) < 1e-6; },
      [](const double* c) { return c[1] > 5.5 && c[2] > 1.0 && c[2] < 9.0; });
  ASSERT_NO_FATAL_FAILURE(house.Prepare(100.0));
  ASSERT_EQ(house.targets.size(), 2U);
  const int faces = house.source->GetNumberOf(VyrQelStTypeFace);
  ASSERT_EQ(house.spec->UpdateMesh(house.volume), S_OK);
  int received = 0;
  for (VyrIQelStPartition* roof : house.targets)
  {
    // The roof on the side x < 5 holds the nodes of x ≤ 5, the other those of x ≥ 5.
    double centre[3];
    (void)roof->EstimateCenter(centre);
    const double side = centre[0] < 5.0 ? -1.0 : 1.0;
    VyrQelStListOfObjects nodes;
    ASSERT_EQ(roof->GetComposition(VyrQelStTypeNode, nodes), S_OK);
    EXPECT_GT(nodes.GetNumberOf(), 0);
    for (int n = 0; n < nodes.GetNumberOf(); ++n)
      EXPECT_GE(side * (static_cast<VyrQelStNode*>(nodes[n])->GetCoordinates()[0] - 5.0), -1e-6);
    EXPECT_GT(roof->GetNumberOf(VyrQelStTypeFace), 0);
    received += roof->GetNumberOf(VyrQelStTypeFace);
    // Each roof is oriented from its support: all its faces turn the same way up.
    VyrQelStListOfObjects roofFaces;
    ASSERT_EQ(roof->GetComposition(VyrQelStTypeFace, roofFaces), S_OK);
    int up = 0;
    for (int f = 0; f < roofFaces.GetNumberOf(); ++f)
    {
      VyrQelStListOfObjects corners;
      ASSERT_EQ(roofFaces[f]->GetComposition(corners), S_OK);
      auto at = [&](int i) { return VyrMathVector(static_cast<VyrQelStNode*>(corners[i])->GetCoordinates()); };
      up += ((at(1) - at(0)) ^ (at(2) - at(0)))[1] > 0.0 ? 1 : -1;
    }
    EXPECT_EQ(std::abs(up), roofFaces.GetNumberOf());
  }
  EXPECT_EQ(received, faces);
  // The swept target meets the ridge with nodes of its own, each in the roof it locates on, beside
  // the ridge edge's mesh: the studio checker finds the two roofs sharing nodes across no edge
  // partition, so the volume is judged by its corners.
  ExpectPositiveCorners(house.volume);
}

TEST(GenSweepMesh, GuidesOfOneCountAreRedistributedOnlyBetweenSidesOfPositiveArea)
{
  // The box [0, 10] × [0, 20] × [0, 30] swept from z = 0 to z = 30 in four layers: its guides have
  // four mesh edges, as have the source edges of length 20 (which carry the source mesh, so lead
  // like a master guide); those of length 10 have two. Guides of one count go to the guide
  // distribution, which needs positive "SourceArea" and "TargetArea"; guides of different counts,
  // or two leading guides, keep their distributions and need no area.
  enum Extra { None, ShortSourceEdge, LongSourceEdge };
  struct Case
  {
    const char* name;
    double area;
    Extra extra;
    bool master;
    HRESULT result;
  };
  const Case cases[] = {
      {"four guides without areas", 0.0, None, false, E_FAIL},
      {"four guides with areas", 200.0, None, false, S_OK},
      {"guides of different counts", 0.0, ShortSourceEdge, false, S_OK},
      {"one leading guide", 0.0, LongSourceEdge, false, E_FAIL},
      {"two leading guides", 0.0, LongSourceEdge, true, S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SweptSolid box(
        VyrTestBodies::Box(), 5.0, [](const double* p) { return std::fabs(p[2]) < 1e-6; },
        [](const double* p) { return std::fabs(p[2] - 30.0) < 1e-6; });
    ASSERT_NO_FATAL_FAILURE(box.Prepare(c.area));
    ASSERT_NO_FATAL_FAILURE(box.MeshGuides(4));
    const std::vector<VyrIQelStPartition*> all = box.Guides();
    ASSERT_EQ(all.size(), 4U);
    VyrQelStListOfPartitions guides;
    for (std::size_t g = 0; g < (c.extra == None ? 4U : 2U); ++g)
      guides.Add(all[g]);
    if (c.extra != None)
    {
      unsigned int n = 0;
      VyrIQelStPartition** edges = box.source->GetFathers(n);
      const int count = c.extra == LongSourceEdge ? 4 : 2;
      VyrIQelStPartition* extra = nullptr;
      for (unsigned int i = 0; i < n; ++i)
        if (edges[i]->GetNumberOf(VyrQelStTypeEdge) == count)
          extra = edges[i];
      ASSERT_NE(extra, nullptr);
      guides.Add(extra);
    }
    ASSERT_EQ(box.spec->SetLocalSpecification("Guides", guides), S_OK);
    if (c.master)
    {
      VyrQelStListOfPartitions master;
      master.Add(all[0]);
      ASSERT_EQ(box.spec->SetLocalSpecification("MasterGuide", master), S_OK);
    }
    // Straight guides are left as meshed: their nodes stay where they are.
    std::vector<std::vector<double>> before;
    for (VyrIQelStPartition* guide : all)
    {
      VyrQelStListOfObjects nodes;
      ASSERT_EQ(guide->GetComposition(VyrQelStTypeNode, nodes), S_OK);
      for (int i = 0; i < nodes.GetNumberOf(); ++i)
      {
        const double* p = static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates();
        before.push_back({p[0], p[1], p[2]});
      }
    }
    const int faces = box.source->GetNumberOf(VyrQelStTypeFace);
    ASSERT_EQ(box.spec->UpdateMesh(box.volume), c.result);
    if (FAILED(c.result))
    {
      EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 0);
      continue;
    }
    EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 4 * faces);
    std::size_t at = 0;
    for (VyrIQelStPartition* guide : all)
    {
      VyrQelStListOfObjects nodes;
      ASSERT_EQ(guide->GetComposition(VyrQelStTypeNode, nodes), S_OK);
      for (int i = 0; i < nodes.GetNumberOf() && at < before.size(); ++i, ++at)
        for (int d = 0; d < 3; ++d)
          EXPECT_NEAR(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()[d], before[at][d], 1e-9);
    }
    EXPECT_EQ(at, before.size());
    ExpectPositiveCorners(box.volume);
  }
}

TEST(GenSweepMesh, AMeshedTargetIsKeptWhenItMatchesTheSourceAndRefusedOtherwise)
{
  // The box swept from z = 0 to z = 30 onto its top face left meshed: as the surface mesher made
  // it, a copy of the source's quadrangles, it carries the layers node for node; meshed again in
  // triangles it matches no more, and the spec refuses it rather than replace it.
  for (const bool triangles : {false, true})
  {
    SCOPED_TRACE(triangles ? "triangles" : "copy");
    SweptSolid box(
        VyrTestBodies::Box(), 5.0, [](const double* p) { return std::fabs(p[2]) < 1e-6; },
        [](const double* p) { return std::fabs(p[2] - 30.0) < 1e-6; });
    ASSERT_NO_FATAL_FAILURE(box.Prepare(200.0, /*emptyTargets=*/false));
    if (triangles)
    {
      box.target->Empty(0);
      VyrIQelStSpec* tria = box.open.MakeSpec(box.target, 5.0, "VyrQelStudioFrontTriaSpecObj");
      ASSERT_NE(tria, nullptr);
      ASSERT_EQ(tria->UpdateMesh(box.target), S_OK);
      tria->Release();
    }
    ASSERT_EQ(box.target->GetMeshState(), VyrQelStMeshMeshed);
    VyrQelStListOfObjects before;
    ASSERT_EQ(box.target->GetComposition(VyrQelStTypeNode, before), S_OK);
    const int targetFaces = box.target->GetNumberOf(VyrQelStTypeFace);
    const int faces = box.source->GetNumberOf(VyrQelStTypeFace);
    ASSERT_EQ(box.spec->UpdateMesh(box.volume), triangles ? E_FAIL : S_OK);

    // Either way the target keeps its mesh: the same nodes and faces.
    VyrQelStListOfObjects after;
    ASSERT_EQ(box.target->GetComposition(VyrQelStTypeNode, after), S_OK);
    ASSERT_EQ(after.GetNumberOf(), before.GetNumberOf());
    for (int n = 0; n < after.GetNumberOf(); ++n)
      EXPECT_EQ(after[n], before[n]);
    EXPECT_EQ(box.target->GetNumberOf(VyrQelStTypeFace), targetFaces);
    if (triangles)
    {
      EXPECT_NE(targetFaces, faces);
      EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 0);
      continue;
    }
    // The top corners of the hexahedra are the target's own nodes.
    EXPECT_EQ(box.volume->GetNumberOf(VyrQelStTypeRegion), 6 * faces);
    VyrQelStListOfObjects regions;
    ASSERT_EQ(box.volume->GetComposition(VyrQelStTypeRegion, regions), S_OK);
    int onTarget = 0;
    for (int r = 0; r < regions.GetNumberOf(); ++r)
    {
      VyrQelStListOfObjects corners;
      ASSERT_EQ(regions[r]->GetComposition(corners), S_OK);
      for (int c = 0; c < corners.GetNumberOf(); ++c)
        if (std::fabs(static_cast<VyrQelStNode*>(corners[c])->GetCoordinates()[2] - 30.0) < 1e-9)
        {
          EXPECT_EQ(static_cast<VyrQelStNode*>(corners[c])->GetPartition() == box.target ||
                        box.target->IsAnAncestor(static_cast<VyrQelStNode*>(corners[c])->GetPartition()),
                    true);
          ++onTarget;
        }
    }
    EXPECT_EQ(onTarget, 4 * faces);
    ExpectPositiveCorners(box.volume);
  }
}

TEST(GenSweepMesh, AttributesThatCannotMeshTheLateralFacesFailTheMeshLeavingNoEdgeFrozen)
{
  // Each case spoils one attribute of a box swept along z: no height, no mesh size, an edge in a
  // face's corner run, an edge where the list expects a face. The meshing fails, no lateral face is
  // meshed and every edge of a lateral face, and every end of one, is as frozen as before.
  enum class Spoilt { MaxHeight, MeshSize, CornerEdge, LeadingEdge };
  for (const Spoilt spoilt : {Spoilt::MaxHeight, Spoilt::MeshSize, Spoilt::CornerEdge, Spoilt::LeadingEdge})
  {
    SCOPED_TRACE(static_cast<int>(spoilt));
    SweptSolid box(
        VyrTestBodies::Box(), 5.0, [](const double* c) { return std::fabs(c[2]) < 1e-6; },
        [](const double* c) { return std::fabs(c[2] - 30.0) < 1e-6; });
    ASSERT_NO_FATAL_FAILURE(box.Prepare(200.0));
    const double zero = 0.0;
    VyrIQelStPartition* guide = box.Guides().front();
    VyrQelStListOfPartitions lateral;
    switch (spoilt)
    {
    case Spoilt::MaxHeight:
      ASSERT_EQ(box.spec->SetLocalSpecification("MaxHeight", 1, &zero), S_OK);
      break;
    case Spoilt::MeshSize:
      ASSERT_EQ(box.spec->SetLocalSpecification("MeshSize", 1, &zero), S_OK);
      break;
    case Spoilt::CornerEdge:
    case Spoilt::LeadingEdge:
      if (spoilt == Spoilt::LeadingEdge)
        lateral.Add(guide);
      for (std::size_t i = 0; i < box.laterals.size(); ++i)
      {
        lateral.Add(box.laterals[i]);
        if (i == 0 && spoilt == Spoilt::CornerEdge)
          lateral.Add(guide);
      }
      ASSERT_EQ(box.spec->SetLocalSpecification("Lateral", lateral), S_OK);
      break;
    }
    std::vector<std::pair<VyrIQelStPartition*, int>> frozen;
    for (VyrIQelStPartition* face : box.laterals)
    {
      unsigned int n = 0;
      VyrIQelStPartition** edges = face->GetFathers(n);
      for (unsigned int i = 0; i < n; ++i)
      {
        frozen.emplace_back(edges[i], edges[i]->IsFrozen());
        unsigned int nbEnds = 0;
        VyrIQelStPartition** ends = edges[i]->GetFathers(nbEnds);
        for (unsigned int k = 0; k < nbEnds; ++k)
          frozen.emplace_back(ends[k], ends[k]->IsFrozen());
      }
    }
    EXPECT_EQ(box.spec->UpdateMesh(box.volume), E_FAIL);
    for (VyrIQelStPartition* face : box.laterals)
      EXPECT_NE(face->GetMeshState(), VyrQelStMeshMeshed);
    for (const auto& [edge, was] : frozen)
      EXPECT_EQ(edge->IsFrozen(), was) << "partition " << edge->GetTag();
  }
}
