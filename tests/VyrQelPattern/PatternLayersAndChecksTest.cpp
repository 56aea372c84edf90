// The layer services and the checks of a pattern specification: quadrangle strips between rows of
// nodes, layer condensation that has nothing to do, the size map's compatibility and the 3D-hole
// specification's guard on it, the fold of a face's tessellation and the element checks.
#include "PatternSpecFace.h"

#include "VyrEQelSt3DHoleSpec.h"
#include "VyrError.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrMathVector.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSizeMapCompatibility.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestBoxSide.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestPatternFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
TestPatternSpec* NewSpec(VyrIQelStudio* studio, VyrIQelStPartition* face)
{
  auto* spec = new TestPatternSpec();
  spec->SetStudio(studio);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  spec->SetPartitions(support);
  return spec;
}
}  // namespace

TEST(PatternLayers, AStripJoinsTwoRowsOfEqualLength)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStListOfObjects rowA(10);
  VyrQelStListOfObjects rowB(10);
  for (int i = 0; i < 4; ++i)
  {
    rowA.Add(test.AddNode(face, i, 0.0));
    rowB.Add(test.AddNode(face, i, 1.0));
  }
  TestPatternSpec* spec = NewSpec(test.studio, face);
  EXPECT_EQ(spec->BuildQuadStrip(face, rowA, rowB), S_OK);
  EXPECT_EQ(face->GetNumberOf(2), 3);
  EXPECT_TRUE(StudioIsSound(*test.studio));

  // Rows of 3 and 4 nodes: the user is told, nothing is made.
  VyrQelStListOfObjects shorter(10);
  for (int i = 0; i < 3; ++i)
    shorter.Add(test.AddNode(face, i, 2.0));
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(spec->BuildQuadStrip(face, shorter, rowB), E_FAIL);
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->GetKey(), "MappedERR_0003");
  EXPECT_EQ(errors[0]->GetCatalog(), "VyrQelStudioError");
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(face->GetNumberOf(2), 3);

  VyrQelStListOfObjects one(1);
  VyrQelStListOfObjects other(1);
  one.Add(rowA[0]);
  other.Add(rowB[0]);
  EXPECT_EQ(spec->BuildQuadStrip(face, one, other), S_FALSE);
  EXPECT_EQ(spec->BuildQuadStrip(nullptr, one, other), E_INVALIDARG);
  spec->Release();
}

TEST(PatternLayers, LayersAreLeftAloneWhenTheSidesDisagreeOrNoneIsThin)
{
  struct Case
  {
    const char* name;
    std::vector<int> counts;
    std::vector<double> rows;
  };
  for (const Case& c : {
           Case{"sides 0 and 2 with different totals", {8, 4, 7, 4}, {40.0, 0.1, 0.1, 40.0}},
           Case{"no interior row", {8, 4, 8, 4}, {40.0, 40.0}},
           // Side 0 with no mesh edge: nothing can be divided by its total.
           Case{"empty sides", {0, 4, 0, 4}, {40.0, 0.1, 40.0}},
       })
  {
    SCOPED_TRACE(c.name);
    PatternSpecFace plate;
    TestPatternSpec* spec = NewSpec(plate.test.studio, plate.face);
    ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, c.counts), S_OK);
    EXPECT_EQ(spec->CondenseLayers(static_cast<int>(c.rows.size()), c.rows.data(), 1), S_OK);
    EXPECT_EQ(spec->CondenseSideLayers(1), S_OK);
    EXPECT_EQ(plate.face->GetNumberOf(2), 0);
    spec->Release();
  }
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate.test.studio, plate.face);
  EXPECT_EQ(spec->CondenseLayers(0, nullptr, 1), E_INVALIDARG);
  spec->Release();
}

TEST(PatternLayers, TheWorkStudioCopiesTheFaceWithItsMeshedBoundary)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate.test.studio, plate.face);
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {8, 4, 8, 4}), S_OK);
  VyrIQelStudio* work = nullptr;
  ASSERT_EQ(spec->BuildWorkStudioOfStudio(plate.face, work), S_OK);
  ASSERT_NE(work, nullptr);
  VyrIQelStPartition* copy = work->FindStPartition(plate.face);
  ASSERT_NE(copy, nullptr);
  for (std::size_t e = 0; e < 4; ++e)
  {
    EXPECT_EQ(plate.edges[e]->GetNumberOf(1), e % 2 == 0 ? 8 : 4);
    VyrIQelStPartition* edgeCopy = work->FindStPartition(plate.edges[e]);
    ASSERT_NE(edgeCopy, nullptr);
    EXPECT_EQ(edgeCopy->GetNumberOf(1), e % 2 == 0 ? 8 : 4);
  }
  work->Remove();
  work->Release();
  spec->Release();

  // Without counts the boundary cannot be meshed: no work studio is handed out.
  PatternSpecFace bare;
  TestPatternSpec* uncounted = NewSpec(bare.test.studio, bare.face);
  ASSERT_EQ(uncounted->OrderBoundaryLoop(bare.face, bare.cornerList, 4), S_OK);
  work = nullptr;
  EXPECT_TRUE(FAILED(uncounted->BuildWorkStudioOfStudio(bare.face, work)));
  EXPECT_EQ(work, nullptr);
  EXPECT_EQ(uncounted->BuildWorkStudioOfStudio(nullptr, work), E_INVALIDARG);
  for (VyrQelExtIStPartition1D* edge : bare.edges)
    EXPECT_EQ(edge->GetNumberOf(1), 0);
  uncounted->Release();
}

TEST(PatternChecks, TheSizeMapTestNeedsAStudioAndPassesWithoutMap)
{
  PatternSpecFace plate;
  auto* spec = new TestPatternSpec();
  EXPECT_FALSE(IsSizeMapCompatible(spec));
  EXPECT_FALSE(IsSizeMapCompatible(nullptr));
  spec->SetStudio(plate.test.studio);
  EXPECT_TRUE(IsSizeMapCompatible(spec));
  spec->Release();
}

TEST(PatternChecks, AFaceAroundABoxCornerIsFoldedAndOneSideIsNot)
{
  VyrTestBoxSide box;
  ASSERT_TRUE(box.IsReady());
  ASSERT_GE(box.count, 2);
  VyrTestStudio test;
  test.studio->SetGeomSupport(box.support.get());
  VyrQelExtIStPartition2D* side = test.AddFacePartition(1);
  side->SetGeometry(box.surface);
  auto* around = new VyrQelTessSurface(box.support.get());
  around->SetTessFaces(box.count, box.faces);
  VyrQelExtIStPartition2D* all = test.AddFacePartition(2);
  all->SetGeometry(around);
  around->Release();

  TestPatternSpec* spec = NewSpec(test.studio, side);
  EXPECT_FALSE(spec->HasFoldedTessellation(side, VyrQelStPatternSpec::kFoldedNormalThreshold));
  EXPECT_TRUE(spec->HasFoldedTessellation(all, VyrQelStPatternSpec::kFoldedNormalThreshold));
  EXPECT_FALSE(spec->HasFoldedTessellation(nullptr, VyrQelStPatternSpec::kFoldedNormalThreshold));

  // The mean normal of one side of the box is one of the axes.
  VyrMathVector normal;
  ASSERT_EQ(spec->ComputeMeanNormal(side, normal), S_OK);
  EXPECT_NEAR(normal.Norm(), 1.0, 1e-9);
  EXPECT_NEAR(std::max({std::abs(normal[0]), std::abs(normal[1]), std::abs(normal[2])}), 1.0, 1e-6);
  EXPECT_EQ(spec->ComputeMeanNormal(nullptr, normal), E_INVALIDARG);
  spec->Release();
}

// The fold is a matter of directions: fine triangles on a half turn of a tube are as folded as
// coarse ones, while the L-bracket's legs and bend turn by a quarter only.
TEST(PatternChecks, AHalfTurnIsFoldedWhateverItsTrianglesAndAQuarterTurnIsNot)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double step;
    bool folded;
  };
  for (const Case& c : {Case{"half tube, fine triangles", VyrTestBodies::Tube(), 0.5, true},
                        Case{"half tube, coarse triangles", VyrTestBodies::Tube(), 0.0, true},
                        Case{"L-bracket, legs and bend", VyrTestBodies::LBracket(), 0.0, false}})
  {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(c.body, c.step);
    ASSERT_TRUE(support);
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    ASSERT_GE(count, 1);
    VyrTestStudio test;
    test.studio->SetGeomSupport(support.get());
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    auto* surface = new VyrQelTessSurface(support.get());
    // The tube's closed wall is split in two on reading: one half alone; the bracket whole.
    surface->SetTessFaces(c.folded ? 1 : count, faces);
    face->SetGeometry(surface);
    surface->Release();
    TestPatternSpec* spec = NewSpec(test.studio, face);
    EXPECT_EQ(spec->HasFoldedTessellation(face, VyrQelStPatternSpec::kFoldedNormalThreshold), c.folded);
    spec->Release();
  }
}

TEST(PatternChecks, AnElementIsJudgedByItsLengthsAngleAndHeight)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // A 2 × 1 rectangle, and a parallelogram of sides 2 and 1 at 60 degrees (angles of 60 and 120,
  // height sin 60).
  VyrQelStFace* rectangle = flat.Face({flat.Node(0, 0), flat.Node(2, 0), flat.Node(2, 1), flat.Node(0, 1)});
  const double height = std::sqrt(3.0) / 2.0;
  VyrQelStFace* leaning =
      flat.Face({flat.Node(10, 0), flat.Node(12, 0), flat.Node(12.5, height), flat.Node(10.5, height)});
  ASSERT_NE(rectangle, nullptr);
  ASSERT_NE(leaning, nullptr);
  TestPatternSpec* spec = NewSpec(flat.test.studio, flat.face);
  struct Case
  {
    const char* name;
    VyrQelStFace* face;
    double maxLength;
    double minLength;
    double maxAngle;
    bool element;  // CheckElement
  };
  for (const Case& c : {Case{"rectangle within every limit", rectangle, 2.5, 0.5, 135.0, true},
                        Case{"rectangle longer than allowed", rectangle, 1.9, 0.5, 135.0, false},
                        Case{"rectangle with an edge too short", rectangle, 2.5, 1.1, 135.0, false},
                        Case{"leaning above the angle", leaning, 2.5, 0.5, 110.0, false},
                        Case{"leaning under the angle", leaning, 2.5, 0.5, 125.0, true}})
  {
    SCOPED_TRACE(c.name);
    bool good = false;
    EXPECT_EQ(spec->CheckElement(c.face, c.maxLength, c.minLength, c.maxAngle, good), S_OK);
    EXPECT_EQ(good, c.element);
  }
  // The size check ignores the angle but not the height: the rectangle's is 1.
  bool good = true;
  EXPECT_EQ(spec->CheckElementSizes(rectangle, 2.5, 0.9, 1.0, good), S_OK);
  EXPECT_TRUE(good);
  EXPECT_EQ(spec->CheckElementSizes(leaning, 2.5, 0.9, 1.0, good), S_OK);
  EXPECT_FALSE(good);  // its height is under 0.9
  EXPECT_EQ(spec->CheckElementSizes(rectangle, 2.5, 0.9, 0.0, good), E_INVALIDARG);
  spec->Release();
}

namespace
{
// The pattern fixture's face laid on the tessellated 100 × 50 plate (its rectangle is the corner
// 40 × 20 of it), with a size map at the studio's mesh size.
struct PlateWithSizeMap
{
  explicit PlateWithSizeMap(double mapSize)
      : support(VyrTestSupportOf(VyrTestBodies::Plate(), 5.0)), plate(std::make_unique<PatternSpecFace>())
  {
    if (!support)
      return;
    faces = support->GetAllFaces(count);
    plate->test.studio->SetGeomSupport(support.get());
    auto* surface = new VyrQelTessSurface(support.get());
    surface->SetTessFaces(count, faces);
    plate->face->SetGeometry(surface);
    surface->Release();
    map = new VyrQelTessSizeMap(support.get(), 0.1, mapSize, 0.0, 0.0);
    plate->test.studio->SetSizeMap(map);
    map->Release();  // the studio keeps it
  }

  std::unique_ptr<VyrQelTessSupport> support;
  std::unique_ptr<PatternSpecFace> plate;  // goes before the support its studio stands on
  VyrQelTessFace** faces = nullptr;
  int count = 0;
  VyrQelTessSizeMap* map = nullptr;
};
}  // namespace

TEST(PatternChecks, TheSizeMapMustLeaveTheFaceToTheMeshSize)
{
  // The studio's size is 5: a map of 5 everywhere passes, 10 passes while it is not imposed,
  // and fails once imposed; 4.9 (0.98 of the size) fails.
  struct Case
  {
    const char* name;
    double mapSize;
    double imposed;  // 0: nothing imposed
    bool compatible;
  };
  for (const Case& c : {Case{"the mesh size", 5.0, 0.0, true}, Case{"twice, not imposed", 10.0, 0.0, true},
                        Case{"twice, imposed", 10.0, 10.0, false}, Case{"a little smaller", 5.0, 4.9, false}})
  {
    SCOPED_TRACE(c.name);
    PlateWithSizeMap on(c.mapSize);
    ASSERT_NE(on.map, nullptr);
    for (int f = 0; f < on.count && c.imposed > 0.0; ++f)
      ASSERT_EQ(on.map->SetSizeOnFace(on.faces[f], c.imposed, 0.0, 0.0, -1.0), S_OK);
    TestPatternSpec* spec = NewSpec(on.plate->test.studio, on.plate->face);
    EXPECT_EQ(IsSizeMapCompatible(spec), c.compatible);
    spec->Release();
  }
}

TEST(PatternChecks, A3DHoleSpecRefusesASizeMapItCannotFollowUnlessItIsVolatileAndToldToIgnoreIt)
{
  // The plate is no hole wall, so an update that passes the size-map guard does nothing and
  // succeeds. A map imposing twice the mesh size stops it, unless the spec is volatile and holds
  // "IgnoreSizeMap" 1; a lasting spec never reads that attribute.
  struct Case
  {
    const char* name;
    double imposed;  // 0: nothing imposed
    int isVolatile;
    int ignore;  // -1: no attribute
    HRESULT result;
  };
  for (const Case& c : {Case{"not imposed", 0.0, 0, -1, S_OK}, Case{"imposed", 10.0, 0, -1, E_FAIL},
                        Case{"imposed, lasting, told to ignore", 10.0, 0, 1, E_FAIL},
                        Case{"imposed, volatile", 10.0, 1, 0, E_FAIL},
                        Case{"imposed, volatile, told to ignore", 10.0, 1, 1, S_OK}})
  {
    SCOPED_TRACE(c.name);
    PlateWithSizeMap on(10.0);
    ASSERT_NE(on.map, nullptr);
    for (int f = 0; f < on.count && c.imposed > 0.0; ++f)
      ASSERT_EQ(on.map->SetSizeOnFace(on.faces[f], c.imposed, 0.0, 0.0, -1.0), S_OK);
    ASSERT_EQ(on.map->SetSizeImposed(c.imposed > 0.0 ? 1 : 0), S_OK);
    auto* spec = new VyrEQelSt3DHoleSpec();
    spec->SetStudio(on.plate->test.studio);
    VyrQelStListOfPartitions faces(1);
    faces.Add(on.plate->face);
    ASSERT_EQ(spec->SetPartitions(faces), S_OK);
    spec->SetVolatile(c.isVolatile);
    if (c.ignore >= 0)
      spec->SetLocalSpecification(VyrUnicodeString("IgnoreSizeMap"), 1, &c.ignore);
    EXPECT_EQ(spec->UpdateMesh(nullptr), c.result);
    EXPECT_EQ(on.plate->face->GetNumberOf(2), 0);
    spec->Release();
  }
}

TEST(PatternChecks, TheSpecsSizeGoesOnTheTrianglesInsideItsBoundary)
{
  PlateWithSizeMap on(5.0);
  ASSERT_NE(on.map, nullptr);
  TestPatternSpec* spec = NewSpec(on.plate->test.studio, on.plate->face);
  const double none = 0.0;
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &none);
  EXPECT_EQ(spec->UpdateSizeMap(on.map, nullptr), S_FALSE);
  EXPECT_EQ(spec->UpdateSizeMap(nullptr, nullptr), E_UNEXPECTED);
  EXPECT_TRUE(IsSizeMapCompatible(spec));

  const double size = 2.0;
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  ASSERT_EQ(spec->UpdateSizeMap(on.map, nullptr), S_OK);
  int inside = 0;
  int far = 0;
  for (int f = 0; f < on.count; ++f)
    for (int n = 0; n < on.faces[f]->GetNumberOfNodes(); ++n)
    {
      const VyrQelTessNode& node = on.faces[f]->GetNodes()[n];
      int imposed = -1;
      ASSERT_EQ(on.map->GetImposedSizeOnNode(node.number, imposed), S_OK);
      if (node.xyz[0] > 6.0 && node.xyz[0] < 34.0 && node.xyz[1] > 6.0 && node.xyz[1] < 14.0)
      {
        ++inside;
        EXPECT_GT(imposed, 0) << node.xyz[0] << ", " << node.xyz[1];
      }
      else if (node.xyz[0] > 60.0 || node.xyz[1] > 35.0)
      {
        ++far;
        EXPECT_EQ(imposed, 0) << node.xyz[0] << ", " << node.xyz[1];
      }
    }
  EXPECT_GT(inside, 0);
  EXPECT_GT(far, 0);
  EXPECT_FALSE(IsSizeMapCompatible(spec));
  spec->Release();
}

TEST(PatternChecks, AFaceIsBadOnceHalfItsElementsBreakTheAngleLimits)
{
  // Ten quadrangles in a row; the first `bad` of them lean to an angle of 160 degrees, past the
  // maximum-angle limit of 150. A meshed face without any element is no good mesh either.
  struct Case
  {
    int count;
    int bad;
    bool good;
  };
  for (const auto& [count, bad, good] : {Case{10, 4, true}, Case{10, 5, false}, Case{0, 0, false}})
  {
    SCOPED_TRACE(testing::Message() << count << " elements, " << bad << " bad");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    const char* names[] = {"MinAngle", "MaxAngle"};
    const double errors[] = {10.0, 150.0};
    const double warnings[] = {20.0, 120.0};
    VyrIQelCriteriaSet* built = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, errors, warnings, nullptr, built), S_OK);
    VyrIQelCriteriaSet_var set;
    set.Attach(built);
    flat.test.studio->SetCriteriaSet(set);
    const double lean = 1.0 / std::tan(20.0 * 3.14159265358979323846 / 180.0);  // 20 degrees off flat
    for (int i = 0; i < count; ++i)
    {
      const double x = 5.0 * i;
      const double shift = i < bad ? lean * 0.5 : 0.0;
      ASSERT_NE(flat.Face({flat.Node(x, 0), flat.Node(x + 4, 0), flat.Node(x + 4 + shift, 0.5),
                           flat.Node(x + shift, 0.5)}),
                nullptr);
    }
    flat.face->SetMeshState(VyrQelStMeshMeshed);
    TestPatternSpec* spec = NewSpec(flat.test.studio, flat.face);
    bool judged = !good;
    EXPECT_EQ(spec->CheckElementAngles(nullptr, judged), S_OK);
    EXPECT_EQ(judged, good);
    spec->Release();
  }
}

TEST(PatternLayers, AThinSideIsCondensedUntilItsEdgesReachTheMinimumLength)
{
  // Side 0 (40 long) in 16 edges of 2.5, under the minimum length 1.1 × 3 = 3.3, with the face's
  // first layer of quadrangles on it: its shortest edges are condensed until 40 / n reaches 3.3,
  // that is down to 12 edges. Side 2 in 8 edges of 5 is left as it is.
  VyrTestPatternFace::Layout layout = VyrTestPatternFace::Even(16, 4);
  layout.abscissas[2].clear();
  for (int k = 0; k <= 8; ++k)
    layout.abscissas[2].push_back(5.0 * k);
  VyrTestPatternFace plate(layout);
  ASSERT_TRUE(plate.flat.IsReady());
  TestPatternSpec* spec = NewSpec(plate.flat.test.studio, plate.face);
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {16, 4, 8, 4}), S_OK);
  VyrIQelStPartition* side0 = spec->Edge(spec->SideStart(0));
  VyrIQelStPartition* side2 = spec->Edge(spec->SideStart(2));
  VyrQelStListOfObjects bottom(20);
  ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(side0, bottom), S_OK);
  ASSERT_EQ(bottom.GetNumberOf(), 17);
  VyrQelStListOfObjects top(20);
  for (int k = 0; k <= 16; ++k)
    top.Add(plate.Node(plate.face, layout.x0 + 2.5 * k, layout.y0 + 5.0));
  // Counterclockwise seen along the plate's normal.
  ASSERT_EQ(plate.flat.NormalIsUp() ? spec->BuildQuadStrip(plate.face, bottom, top)
                                    : spec->BuildQuadStrip(plate.face, top, bottom),
            S_OK);
  const double minimum = 3.0;
  spec->SetLocalSpecification(VyrUnicodeString("MinSizeValue"), 1, &minimum);
  EXPECT_EQ(spec->CondenseSideLayers(0), S_OK);
  EXPECT_EQ(side0->GetNumberOf(1), 12);
  EXPECT_EQ(side2->GetNumberOf(1), 8);
  // Each condensed node takes a corner of one quadrangle, which becomes a triangle: the strip keeps
  // its 16 elements, none folded.
  EXPECT_EQ(plate.face->GetNumberOf(2), 16);
  EXPECT_GT(VyrTestSmallestArea(plate.face, plate.flat.NormalIsUp()), 0.0);
  spec->Release();
}

TEST(PatternLayers, ACondensationThatCannotBeMadeIsReportedAndARefusedOneIsNot)
{
  // The thin side of the test above, with the rungs of its strip taken out of every partition: a
  // condensation passes its checks, then cannot move the rung of the removed node, and that failure
  // comes back. With the ends of the side frozen nothing can be condensed, which is no failure.
  for (const bool detached : {true, false})
  {
    SCOPED_TRACE(detached ? "an inner edge in no partition" : "every condensation refused");
    VyrTestPatternFace::Layout layout = VyrTestPatternFace::Even(16, 4);
    VyrTestPatternFace plate(layout);
    ASSERT_TRUE(plate.flat.IsReady());
    TestPatternSpec* spec = NewSpec(plate.flat.test.studio, plate.face);
    ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {16, 4, 16, 4}), S_OK);
    VyrIQelStPartition* side0 = spec->Edge(spec->SideStart(0));
    VyrQelStListOfObjects bottom(20);
    ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(side0, bottom), S_OK);
    VyrQelStListOfObjects top(20);
    for (int k = 0; k <= 16; ++k)
      top.Add(plate.Node(plate.face, layout.x0 + 2.5 * k, layout.y0 + 5.0));
    ASSERT_EQ(plate.flat.NormalIsUp() ? spec->BuildQuadStrip(plate.face, bottom, top)
                                      : spec->BuildQuadStrip(plate.face, top, bottom),
              S_OK);
    std::vector<std::pair<VyrQelStObject*, VyrQelExtIStPartition*>> rungs;
    for (VyrQelStObject* node : bottom)
    {
      if (!detached)
      {
        node->Freeze(0);
        continue;
      }
      short n = 0;
      VyrQelStObject** edges = node->GetSons(n);
      for (short i = 0; i < n; ++i)
        if (edges[i]->GetPartition() == plate.face)
          rungs.emplace_back(edges[i], edges[i]->GetExtPartition());
    }
    for (auto& rung : rungs)
      rung.first->SetPartition(nullptr);
    const double minimum = 3.0;
    spec->SetLocalSpecification(VyrUnicodeString("MinSizeValue"), 1, &minimum);
    const HRESULT hr = spec->CondenseSideLayers(0);
    for (auto& rung : rungs)
      rung.first->SetPartition(rung.second);
    if (detached)
      EXPECT_TRUE(FAILED(hr)) << hr;
    else
    {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(side0->GetNumberOf(1), 16);
    }
    spec->Release();
  }
}
