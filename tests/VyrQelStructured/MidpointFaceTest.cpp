// The midpoint face specification on flat polygons whose boundary is meshed already: the loop split at
// the midpoint of each side, corner regions of quadrangles about a centre, and the boundary refused
// when it does not match the offsets.
#include "VyrIQelStSpec.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTestPolygonFace.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Points = VyrTestPolygonFace::Points;

// The regular polygon of `corners` corners and radius 10 about (25, 25), inside the plate, each side
// cut into `elements` equal segments: the points in turn, the points that are vertices of the loop,
// and which of the vertices are corners. A side k with joints[k] > 0 is made of two edge partitions,
// the first of joints[k] segments.
struct Outline
{
  Points points;
  std::vector<int> vertices;
  std::vector<int> corners;
};

Outline Regular(int corners, const std::vector<int>& elements, const std::vector<int>& joints = {})
{
  Outline outline;
  for (int k = 0; k < corners; ++k)
  {
    const double a = 2.0 * M_PI * k / corners;
    const double b = 2.0 * M_PI * (k + 1) / corners;
    outline.corners.push_back(static_cast<int>(outline.vertices.size()));
    outline.vertices.push_back(static_cast<int>(outline.points.size()));
    if (k < static_cast<int>(joints.size()) && joints[k] > 0)
      outline.vertices.push_back(static_cast<int>(outline.points.size()) + joints[k]);
    for (int t = 0; t < elements[k]; ++t)
    {
      const double s = static_cast<double>(t) / elements[k];
      outline.points.push_back({25.0 + 10.0 * ((1 - s) * std::cos(a) + s * std::cos(b)),
                                25.0 + 10.0 * ((1 - s) * std::sin(a) + s * std::sin(b))});
    }
  }
  return outline;
}

double Area(const Points& points)
{
  double area = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    const auto& p = points[i];
    const auto& q = points[(i + 1) % points.size()];
    area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
  }
  return area;
}

// A midpoint face specification on the polygon, its attributes written as the midpoint volume writes
// them: the corners, the loop from corner 0, where each side starts, and which edge partitions of the
// loop run against it.
struct MidpointFace
{
  MidpointFace(const Outline& outline, const std::vector<int>& offsets, const std::vector<int>& against = {})
      : outline(outline), polygon(outline.points, outline.vertices, against)
  {
    if (!polygon.face)
      return;
    manager = new VyrQelStSpecsManager();
    manager->Initialize(polygon.flat.test.studio);
    manager->Release();
    EXPECT_EQ(manager->CreateSpec("VyrQelStudioMidpoint2DSpecObj", spec), S_OK);
    if (!spec)
      return;
    spec->SetStudio(polygon.flat.test.studio);
    VyrQelStListOfPartitions on;
    on.Add(polygon.face);
    EXPECT_EQ(spec->SetPartitions(on), S_OK);
    VyrQelStListOfPartitions loop;
    (void)polygon.face->GetFathers(loop);
    const int c = static_cast<int>(outline.corners.size());
    std::vector<int> starts, orientations(static_cast<std::size_t>(loop.GetNumberOf()), 1);
    VyrQelStListOfPartitions corners(10);
    for (const int k : outline.corners)
    {
      starts.push_back(k);
      corners.Add(polygon.corners[k]);
    }
    starts.push_back(loop.GetNumberOf());
    for (const int e : against)
      orientations[static_cast<std::size_t>(e)] = -1;
    EXPECT_EQ(spec->SetLocalSpecification("Corners", corners), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("LoopPartition1D", loop), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("CornerEdgePosInLoop", c + 1, starts.data()), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("OrientEdgeInLoop", loop.GetNumberOf(), orientations.data()), S_OK);
    EXPECT_EQ(spec->SetLocalSpecification("SideOffsets2D", c, offsets.data()), S_OK);
  }
  ~MidpointFace()
  {
    if (spec)
      spec->Release();
  }
  MidpointFace(const MidpointFace&) = delete;
  MidpointFace& operator=(const MidpointFace&) = delete;

  Outline outline;
  VyrTestPolygonFace polygon;
  VyrQelStSpecsManager* manager = nullptr;
  VyrIQelStSpec* spec = nullptr;
};
}  // namespace

TEST(MidpointFace, CornerRegionsOfQuadrangles)
{
  struct Case
  {
    const char* name;
    int corners;
    std::vector<int> elements;  // per side: the two neighbouring offsets added
    std::vector<int> offsets;
    int quadrangles;
    int innerNodes;  // the centre, the radial lines' nodes and the regions' inner nodes
    std::vector<int> joints = {};
    std::vector<int> against = {};  // the edge partitions of the loop that run against it
  };
  for (const Case& c : {Case{"triangle of offsets 2", 3, {4, 4, 4}, {2, 2, 2}, 12, 1 + 3 + 3},
                        Case{"pentagon of offsets 1", 5, {2, 2, 2, 2, 2}, {1, 1, 1, 1, 1}, 5, 1},
                        Case{"uneven triangle", 3, {5, 4, 3}, {1, 2, 3}, 2 * 3 + 3 * 1 + 1 * 2, 1 + 0 + 1 + 2 + 2},
                        // Sides 0 and 2 of two edge partitions each, the loop's edges 0 and 3 (each
                        // ending at the joint of its side) and 2 laid against it.
                        Case{"uneven triangle of edges either way", 3, {5, 4, 3}, {1, 2, 3},
                             2 * 3 + 3 * 1 + 1 * 2, 1 + 0 + 1 + 2 + 2, {2, 0, 1}, {0, 2, 3}}})
  {
    SCOPED_TRACE(c.name);
    MidpointFace face(Regular(c.corners, c.elements, c.joints), c.offsets, c.against);
    ASSERT_NE(face.spec, nullptr);
    ASSERT_EQ(face.spec->UpdateMesh(nullptr), S_OK);
    VyrIQelStPartition* partition = face.polygon.face;
    // The elements turn one way, cover the polygon and pair up along every inner edge.
    const VyrTestCensus up = VyrTestTakeCensus(partition, true);
    const VyrTestCensus down = VyrTestTakeCensus(partition, false);
    const VyrTestCensus& census = up.area > 0.0 ? up : down;
    EXPECT_EQ(census.triangles, 0);
    EXPECT_EQ(census.quadrangles, c.quadrangles);
    EXPECT_GT(census.smallest, 0.0);
    // The boundary nodes are located on the tessellated plate, within its tolerance of the polygon.
    const double area = Area(face.outline.points);
    EXPECT_NEAR(census.area, area, 1e-6 * area);
    EXPECT_TRUE(VyrTestCloses(partition, static_cast<int>(face.outline.points.size())));
    VyrQelStListOfObjects inner;
    ASSERT_EQ(partition->GetComposition(VyrQelStTypeNode, inner), S_OK);
    EXPECT_EQ(inner.GetNumberOf(), c.innerNodes);
  }
}

TEST(MidpointFace, ABoundaryThatDisagreesWithTheOffsetsOrAGivenPartitionIsRefused)
{
  {
    // The first side has 5 elements where its neighbouring offsets add up to 4.
    MidpointFace face(Regular(3, {5, 4, 4}), {2, 2, 2});
    ASSERT_NE(face.spec, nullptr);
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    print->ClearCapture();
    EXPECT_EQ(face.spec->UpdateMesh(nullptr), E_FAIL);
    const std::string said = print->GetCapture();
    print->ClearCapture();
    print->SetActive(wasActive);
    EXPECT_NE(said.find("its 1D mesh is inconsistent with the computed radial layers."), std::string::npos) << said;
    EXPECT_EQ(face.polygon.face->GetFirst(VyrQelStTypeFace), nullptr);
    VyrQelStListOfObjects inner;
    ASSERT_TRUE(SUCCEEDED(face.polygon.face->GetComposition(VyrQelStTypeNode, inner)));
    EXPECT_EQ(inner.GetNumberOf(), 0);  // refused before any node is made
  }
  MidpointFace face(Regular(3, {4, 4, 4}), {2, 2, 2});
  ASSERT_NE(face.spec, nullptr);
  EXPECT_EQ(face.spec->UpdateMesh(face.polygon.face), E_FAIL);
  EXPECT_EQ(face.polygon.face->GetFirst(VyrQelStTypeFace), nullptr);
}

// Attributes that do not describe the face are refused before any node is made: a specification on
// the face that was never given its loop, and one whose offsets are one short of its corners.
TEST(MidpointFace, AttributesThatDoNotDescribeTheFaceAreRefused)
{
  MidpointFace face(Regular(3, {4, 4, 4}), {2, 2, 2});
  ASSERT_NE(face.spec, nullptr);
  const int shortOffsets[] = {2, 2};
  ASSERT_EQ(face.spec->SetLocalSpecification("SideOffsets2D", 2, shortOffsets), S_OK);
  VyrIQelStSpec* bare = nullptr;
  ASSERT_EQ(face.manager->CreateSpec("VyrQelStudioMidpoint2DSpecObj", bare), S_OK);
  ASSERT_NE(bare, nullptr);
  bare->SetStudio(face.polygon.flat.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(face.polygon.face);
  ASSERT_EQ(bare->SetPartitions(on), S_OK);

  const struct
  {
    const char* name;
    VyrIQelStSpec* spec;
    const char* message;
  } cases[] = {
      {"no loop", bare, "the corners or the loop of the face are not set"},
      {"offsets one short", face.spec, "the loop positions, orientations or side offsets of the face are not set"},
  };
  for (const auto& wrong : cases)
  {
    SCOPED_TRACE(wrong.name);
    VyrTestDevLogCapture log;
    EXPECT_EQ(wrong.spec->UpdateMesh(nullptr), E_FAIL);
    EXPECT_TRUE(log.Holds(wrong.message)) << log.Text();
    EXPECT_EQ(face.polygon.face->GetFirst(VyrQelStTypeFace), nullptr);
    VyrQelStListOfObjects inner;
    ASSERT_TRUE(SUCCEEDED(face.polygon.face->GetComposition(VyrQelStTypeNode, inner)));
    EXPECT_EQ(inner.GetNumberOf(), 0);
  }
  bare->Release();
}
