// The main road of the pattern meshers on a rectangle of the flat plate: the loop read into the
// pattern partition, the boundary handed to the mapped pattern, the grid placed, smoothed and cut
// into quadrangles; and the mesher base's corners, parameters and grid measures on the way.
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrQelPatMapped.h"
#include "VyrQelPatStNode.h"
#include "VyrQelPatSweepInterpolator.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrStudioValidator.h"
#include "VyrTestPatternFace.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
// The loop of the face read into the pattern partition: nodes and corner tags.
struct Loop
{
  explicit Loop(VyrTestPatternFace& plate, int room = -1)
  {
    const int count = plate.CountBoundaryNodes();
    const int capacity = room < 0 ? count : room;
    nodes.assign(static_cast<std::size_t>(count + 4), nullptr);
    tags.assign(static_cast<std::size_t>(count + 4), -1);
    result = plate.pattern->OrderLoop(plate.cornerList, nodes.data(), tags.data(), capacity);
    nodes.resize(static_cast<std::size_t>(count));
    tags.resize(static_cast<std::size_t>(count));
  }
  HRESULT result = E_FAIL;
  std::vector<VyrQelStNode*> nodes;
  std::vector<int> tags;
};

// The studio node a pattern node stands for.
const VyrQelStNode* Source(const VyrQelStNode* node)
{
  return static_cast<const VyrQelStNode*>(node->GetExported());
}

int CountOf(VyrIQelStPartition* partition, VyrQelStTypeOfObject type)
{
  VyrQelStListOfObjects objects(10);
  partition->GetComposition(type, objects);
  return objects.GetNumberOf();
}

// The largest departure from 90 degrees of the angles of the partition's quadrangles, in degrees.
double LargestSkew(VyrIQelStPartition* partition)
{
  double largest = 0.0;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    nodes.Reset();
    face->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    for (int k = 0; k < n; ++k)
    {
      const double* a = static_cast<VyrQelStNode*>(nodes[(k + n - 1) % n])->GetCoordinates();
      const double* b = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
      const double* c = static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates();
      const double u[2] = {a[0] - b[0], a[1] - b[1]};
      const double v[2] = {c[0] - b[0], c[1] - b[1]};
      const double angle = std::atan2(std::fabs(u[0] * v[1] - u[1] * v[0]), u[0] * v[0] + u[1] * v[1]);
      largest = std::max(largest, std::fabs(angle * 180.0 / std::numbers::pi - 90.0));
    }
  }
  return largest;
}
}  // namespace

TEST(PatternPartition, TheLoopIsReadFromCornerZeroWithEachBoundaryNodeOnceInLoopOrder)
{
  // Side 0 of two edges meeting at its third node, side 2 running against the loop.
  VyrTestPatternFace::Layout layout = VyrTestPatternFace::Even(4, 3);
  layout.split = 2;
  layout.reverseSide2 = true;
  VyrTestPatternFace plate(layout);
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  ASSERT_EQ(loop.nodes.size(), 14u);  // 2 (4 + 3)

  // The expected positions, counterclockwise from corner 0; corners tagged 1, the rest 0.
  std::vector<std::array<double, 2>> expected;
  std::vector<int> corner;
  for (int s = 0; s < 4; ++s)
  {
    const int segments = s % 2 == 0 ? 4 : 3;
    for (int k = 0; k < segments; ++k)
    {
      const double t = static_cast<double>(k) / segments;
      const double x = s == 0 ? t : s == 1 ? 1.0 : s == 2 ? 1.0 - t : 0.0;
      const double y = s == 0 ? 0.0 : s == 1 ? t : s == 2 ? 1.0 : 1.0 - t;
      expected.push_back({10.0 + 40.0 * x, 10.0 + 20.0 * y});
      corner.push_back(k == 0 ? 1 : 0);
    }
  }
  for (std::size_t k = 0; k < expected.size(); ++k)
  {
    SCOPED_TRACE(k);
    ASSERT_NE(loop.nodes[k], nullptr);
    const double* xyz = loop.nodes[k]->GetCoordinates();
    EXPECT_NEAR(xyz[0], expected[k][0], 1e-9);
    EXPECT_NEAR(xyz[1], expected[k][1], 1e-9);
    EXPECT_EQ(loop.tags[k], corner[k]);
    EXPECT_EQ(loop.nodes[k]->GetPartition(), plate.pattern);
    ASSERT_NE(Source(loop.nodes[k]), nullptr);  // linked to the node it stands for
    EXPECT_EQ(Source(loop.nodes[k])->GetCoordinates()[0], xyz[0]);
    EXPECT_EQ(static_cast<const VyrQelPatStNode*>(loop.nodes[k])->Tag, 1);
    // Free boundary nodes of smoothable partitions may move.
    EXPECT_FALSE(loop.nodes[k]->IsFrozen());
  }
  EXPECT_STREQ(plate.pattern->IsA(), "PatPartition");
  EXPECT_EQ(plate.pattern->GetDimension(), 2);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(PatternPartition, ALoopLargerThanTheRoomGivenIsRefusedBeforeItWritesPastIt)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 3));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate, 13);
  EXPECT_EQ(loop.result, E_FAIL);
  EXPECT_EQ(loop.tags[13], -1);  // one past the room: untouched
}

TEST(PatternPartition, ANodeWithElementsIsFrozenAndSmoothingRefusesAnUnknownMode)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(2, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  VyrQelStNode* a = plate.flat.Node(70.0, 10.0);
  VyrQelStNode* b = plate.flat.Node(80.0, 10.0);
  VyrQelStNode* c = plate.flat.Node(75.0, 20.0);
  VyrQelStNode* lonely = plate.flat.Node(90.0, 30.0);
  ASSERT_NE(plate.flat.Face({a, b, c}), nullptr);
  EXPECT_TRUE(plate.pattern->CreateNode(a)->IsFrozen());
  EXPECT_FALSE(plate.pattern->CreateNode(lonely)->IsFrozen());
  EXPECT_EQ(plate.pattern->CreateNode(nullptr), nullptr);
  VyrQelPatStNode* free = plate.pattern->CreateFreeNode(nullptr, 1);
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->Tag, 1);
  EXPECT_EQ(plate.pattern->CreateFreeNode(nullptr, 0)->Tag, 0);

  int moves = 7;
  EXPECT_EQ(VyrQelPatStPartition::Smooth(plate.pattern, &moves, 2), E_FAIL);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(VyrQelPatStPartition::Smooth(nullptr, &moves, 0), E_INVALIDARG);
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelPatStPartition::BuildSmoothCriteria(set), S_OK);
  ASSERT_NE(set, nullptr);
  set->Release();
}

TEST(MappedPattern, AnEvenlyDividedRectangleGetsItsOwnGridOfSquares)
{
  // 40 x 20 at 2.5: 17 nodes along, 9 across.
  VyrTestPatternFace plate(VyrTestPatternFace::Even(16, 8));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  const int before = CountOf(plate.pattern, VyrQelStTypeNode);
  VyrQelPatMapped mapped(plate.pattern);
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  ASSERT_EQ(mapped.Mesh(0), 0);

  EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeFace), 16 * 8);
  EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeNode) - before, 15 * 7);
  // An evenly divided rectangle is its own Coons patch: right angles everywhere.
  EXPECT_LT(LargestSkew(plate.pattern), 1e-6);
  // Each square's better half.
  EXPECT_NEAR(VyrTestSmallestArea(plate.pattern, plate.flat.NormalIsUp()), 2.5 * 2.5 / 2.0, 1e-6);
  EXPECT_LT(VyrTestLargestHeight(plate.pattern), 1e-9);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));

  int rows = 0;
  double* lengths = nullptr;
  mapped.GetAbscissas(rows, lengths);
  ASSERT_EQ(rows, 9);
  for (int j = 0; j < rows; ++j)
    EXPECT_NEAR(lengths[j], 40.0, 1e-3) << j;
}

TEST(MappedPattern, AGradedRectangleMeshesWithEveryQuadrangleTurningWithTheFace)
{
  VyrTestPatternFace::Layout layout = VyrTestPatternFace::Even(6, 4);
  layout.abscissas[0] = {0.0, 2.0, 5.0, 10.0, 18.0, 28.0, 40.0};
  layout.abscissas[1] = {0.0, 8.0, 14.0, 18.0, 20.0};
  VyrTestPatternFace plate(layout);
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMapped mapped(plate.pattern);
  mapped.ControlledSmoothing = true;
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  ASSERT_EQ(mapped.Mesh(0), 0);
  EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeFace), 6 * 4);
  EXPECT_GT(VyrTestSmallestArea(plate.pattern, plate.flat.NormalIsUp()), 0.0);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));

  // The pattern's own smoothing, in both modes, keeps the mesh sound and every element turning.
  for (const int mode : {0, 1})
  {
    int moves = -1;
    EXPECT_TRUE(SUCCEEDED(VyrQelPatStPartition::Smooth(plate.pattern, &moves, mode))) << mode;
    EXPECT_GE(moves, 0);
    EXPECT_GT(VyrTestSmallestArea(plate.pattern, plate.flat.NormalIsUp()), 0.0) << mode;
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}

TEST(MappedPattern, TheRowByRowVariantMeshesALongBandLikeTheWholeGrid)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(12, 4, 60.0, 20.0));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMapped mapped(plate.pattern);
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  ASSERT_EQ(mapped.MeshCircular(0), 0);
  EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeFace), 12 * 4);
  EXPECT_LT(LargestSkew(plate.pattern), 1e-2);
  EXPECT_GT(VyrTestSmallestArea(plate.pattern, plate.flat.NormalIsUp()), 0.0);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  // The contour list holds the last domain still ahead: rows 12 ... 13 of the band (turned).
  EXPECT_EQ(mapped.Contours->Count, 1);
}

TEST(MappedPattern, ABoundaryThatIsNotFourSidedOrWhoseLoopsDoNotAddUpMakesNoGrid)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  const int size = static_cast<int>(loop.nodes.size());

  // Loop sizes that claim more nodes than given make no contour.
  VyrQelPatMapped oversized(plate.pattern);
  const int sizes[2] = {size, 3};
  oversized.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 2, sizes);
  EXPECT_EQ(oversized.Contours->Count, 0);
  const int zero[2] = {size, 0};
  oversized.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 2, zero);
  EXPECT_EQ(oversized.Contours->Count, 0);
  EXPECT_EQ(oversized.Mesh(0), 1);

  // A fifth corner: no mapped corners, no orientation, no grid.
  std::vector<int> tags = loop.tags;
  tags[2] = 1;
  VyrQelPatMapped five(plate.pattern);
  five.SetBoundary(size, loop.nodes.data(), tags.data(), 1, &size);
  int nbCorners = -1;
  int N = 0;
  int M = 0;
  EXPECT_EQ(five.GetMappedCorners(nbCorners, N, M), nullptr);
  EXPECT_EQ(nbCorners, 0);
  EXPECT_EQ(five.OrientContour(0), 1);
  VyrQelStNode** grid = reinterpret_cast<VyrQelStNode**>(&nbCorners);
  EXPECT_EQ(five.ComputeGrid(grid, N, M), E_FAIL);
  EXPECT_EQ(grid, nullptr);
  EXPECT_EQ(five.Mesh(0), 1);
  EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeFace), 0);

  VyrQelPatMapped orphan(nullptr);
  EXPECT_EQ(orphan.Mesh(0), 3);
  EXPECT_EQ(orphan.MeshCircular(0), -3);
}

TEST(MappedPattern, CornersSidesAndParametersFollowTheContour)
{
  // 4 segments along, 2 across: side 0 longer than side 1.
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 2));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMapped mapped(plate.pattern);
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);

  int nbCorners = 0;
  int N = 0;
  int M = 0;
  VyrQelPatContourSegment** corners = mapped.GetMappedCorners(nbCorners, N, M);
  ASSERT_NE(corners, nullptr);
  EXPECT_EQ(nbCorners, 4);
  EXPECT_EQ(N, 5);
  EXPECT_EQ(M, 3);
  EXPECT_EQ(corners[4], corners[0]);
  mapped.ComputeBoundaryParameters(corners);
  // Arc length over the side: u along sides 0 and 2 (from corner 2 backwards), v along 1 and 3.
  for (int k = 0; k < size; ++k)
  {
    const auto* node = static_cast<const VyrQelPatStNode*>(loop.nodes[static_cast<std::size_t>(k)]);
    const double x = (node->GetCoordinates()[0] - 10.0) / 40.0;
    const double y = (node->GetCoordinates()[1] - 10.0) / 20.0;
    EXPECT_NEAR(node->U, x, 1e-9) << k;
    EXPECT_NEAR(node->V, y, 1e-9) << k;
  }
  delete[] corners;

  // The longer side 0 is turned to side 1: N and M swap.
  EXPECT_EQ(mapped.OrientContour(0), 0);
  corners = mapped.GetMappedCorners(nbCorners, N, M);
  ASSERT_NE(corners, nullptr);
  EXPECT_EQ(N, 3);
  EXPECT_EQ(M, 5);
  EXPECT_EQ(corners[0]->Start->Node, loop.nodes[4]);
  delete[] corners;
  EXPECT_EQ(mapped.OrientContour(0), 0);  // now side 0 is the shorter: no turn
  corners = mapped.GetMappedCorners(nbCorners, N, M);
  EXPECT_EQ(N, 3);
  delete[] corners;

  // A 3 x 5 grid with its one-based row lengths; a second call replaces them.
  VyrQelStNode** grid = nullptr;
  ASSERT_EQ(mapped.ComputeGrid(grid, N, M), S_OK);
  ASSERT_NE(grid, nullptr);
  double ratio = 0.0;
  double deviation = 0.0;
  mapped.ComputeGridQuality(grid, N, M, ratio, deviation);
  EXPECT_NEAR(ratio, 1.0, 1e-6);  // squares of 10
  EXPECT_NEAR(deviation, 0.0, 1e-6);
  ASSERT_EQ(mapped.ComputeAbscissas(grid, N, M), S_OK);
  EXPECT_EQ(mapped.NbAbscissas, 5);
  EXPECT_NEAR(mapped.Abscissas[0], 20.0, 1e-9);
  ASSERT_EQ(mapped.ComputeAbscissas(grid, N, 2), S_OK);
  EXPECT_EQ(mapped.NbAbscissas, 2);
  EXPECT_EQ(mapped.ComputeAbscissas(nullptr, N, M), E_INVALIDARG);
  EXPECT_EQ(mapped.NbAbscissas, 0);

  double* uv = nullptr;
  ASSERT_EQ(mapped.GetParameters(grid, N, M, uv), 0);
  const auto* middle = static_cast<const VyrQelPatStNode*>(grid[1 * N + 1]);
  EXPECT_DOUBLE_EQ(uv[2 * (N + 1)], middle->U);
  EXPECT_EQ(mapped.SetParameters(grid, N, M, nullptr), 1);
  delete[] uv;
  double small = 0.0;
  mapped.ComputeGridQuality(grid, 2, 2, ratio, small);
  EXPECT_EQ(ratio, -1.0);
  EXPECT_EQ(small, -1.0);
  std::free(grid);
}

TEST(MappedPattern, SmoothingThatRunsToItsLimitGivesEveryNodeItsPositionBack)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(4, 4, 40.0, 40.0));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMapped mapped(plate.pattern);
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  VyrQelStNode** grid = nullptr;
  int N = 0;
  int M = 0;
  ASSERT_EQ(mapped.ComputeGrid(grid, N, M), S_OK);
  ASSERT_EQ(N, 5);

  // The middle node pushed off its grid lines.
  VyrQelStNode* middle = grid[2 * N + 2];
  const std::unique_ptr<VyrQelPointOnSupport> shifted(plate.pattern->CreatePoint());
  const double off[3] = {33.0, 27.0, 0.0};
  shifted->SetCoordinates(off);
  ASSERT_TRUE(SUCCEEDED(shifted->LocateOnSupport(nullptr, 0)));
  middle->SetPosition(shifted.get());

  // No tolerance is ever met within one sweep: everything goes back.
  EXPECT_EQ(mapped.SmoothGrid(grid, N, M, 0.0, 1), 0);
  EXPECT_NEAR(middle->GetCoordinates()[0], 33.0, 1e-9);
  EXPECT_NEAR(middle->GetCoordinates()[1], 27.0, 1e-9);
  // Sweeps until the moves settle: the node comes back to where its lines cross.
  EXPECT_EQ(mapped.SmoothGrid(grid, N, M, 1e-8, 100), 0);
  EXPECT_NEAR(middle->GetCoordinates()[0], 30.0, 1e-3);
  EXPECT_NEAR(middle->GetCoordinates()[1], 30.0, 1e-3);
  // A tolerance met on the last allowed sweep still uses up the limit and is undone; with one
  // sweep to spare the same smoothing stands.
  middle->SetPosition(shifted.get());
  EXPECT_EQ(mapped.SmoothGrid(grid, N, M, 1e30, 1), 0);
  EXPECT_NEAR(middle->GetCoordinates()[0], 33.0, 1e-9);
  EXPECT_NEAR(middle->GetCoordinates()[1], 27.0, 1e-9);
  EXPECT_EQ(mapped.SmoothGrid(grid, N, M, 1e30, 2), 0);
  EXPECT_GT(std::fabs(middle->GetCoordinates()[0] - 33.0), 1e-3);
  EXPECT_EQ(mapped.SmoothGrid(nullptr, N, M, 0.0, 1), 32);
  EXPECT_EQ(mapped.SmoothGrid(grid, 0, M, 0.0, 1), 34);
  std::free(grid);
}

TEST(MappedPattern, OnlyALongStripOfConstantWidthIsASweep)
{
  VyrQelPatMapped mapped(nullptr);
  mapped.AllowConstantSection = true;
  // The boundary of a rectangle w x h with N nodes along and M across, from corner 0.
  const auto boundary = [](double w, double h, int N, int M) {
    std::vector<double> xyz;
    for (int i = 0; i < N - 1; ++i)
      xyz.insert(xyz.end(), {w * i / (N - 1), 0.0, 0.0});
    for (int j = 0; j < M - 1; ++j)
      xyz.insert(xyz.end(), {w, h * j / (M - 1), 0.0});
    for (int i = 0; i < N - 1; ++i)
      xyz.insert(xyz.end(), {w - w * i / (N - 1), h, 0.0});
    for (int j = 0; j < M - 1; ++j)
      xyz.insert(xyz.end(), {0.0, h - h * j / (M - 1), 0.0});
    return xyz;
  };
  const std::vector<double> strip = boundary(10.0, 1.0, 11, 3);
  EXPECT_TRUE(mapped.IsConstantSectionSweep(11, 3, strip.data()));
  const std::vector<double> square = boundary(10.0, 10.0, 11, 11);
  EXPECT_FALSE(mapped.IsConstantSectionSweep(11, 11, square.data()));
  const std::vector<double> thin = boundary(10.0, 1.0, 2, 3);
  EXPECT_FALSE(mapped.IsConstantSectionSweep(2, 3, thin.data()));
  // A strip that widens by more than a third of its step is no sweep.
  std::vector<double> widening = strip;
  widening[3 * 17 + 1] = 1.5;  // the node of side 2 across from node 5, the fifth station
  EXPECT_FALSE(mapped.IsConstantSectionSweep(11, 3, widening.data()));
  mapped.AllowConstantSection = false;
  EXPECT_FALSE(mapped.IsConstantSectionSweep(11, 3, strip.data()));
}

TEST(MappedPattern, ASweepOfConstantSectionIsPlacedWithMoveChecksAndMeshes)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(20, 2, 60.0, 5.0));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMapped mapped(plate.pattern);
  mapped.AllowConstantSection = true;
  mapped.AllowConstantSectionTwoDirs = true;
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  ASSERT_EQ(mapped.Mesh(0), 0);
  EXPECT_TRUE(mapped.CheckMoves);  // a straight side: the moves allowed are 0.04 of its squared chord
  EXPECT_NEAR(mapped.MaxMoveSq, 0.04 * 5.0 * 5.0, 1e-9);
  EXPECT_FALSE(mapped.MoveTooLarge);
  EXPECT_TRUE(mapped.AllowGridSmoothing);  // the Coons patch placed it: the plate is flat
  EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeFace), 20 * 2);
  EXPECT_LT(LargestSkew(plate.pattern), 1e-3);
  EXPECT_TRUE(StudioIsSound(*plate.work.studio));
}

TEST(MappedPattern, TheGridHasAQuadrangleACellAndANewNodeAnInnerPoint)
{
  // Segments along and across; a side of one segment leaves no inner column or row.
  for (const auto& [along, across] : {std::array<int, 2>{2, 2}, {1, 3}, {3, 1}, {1, 1}, {5, 3}})
  {
    SCOPED_TRACE(testing::Message() << along << " x " << across);
    VyrTestPatternFace plate(VyrTestPatternFace::Even(along, across));
    ASSERT_TRUE(plate.flat.IsReady());
    const Loop loop(plate);
    ASSERT_EQ(loop.result, S_OK);
    const int before = CountOf(plate.pattern, VyrQelStTypeNode);
    VyrQelPatMapped mapped(plate.pattern);
    const int size = static_cast<int>(loop.nodes.size());
    mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
    ASSERT_EQ(mapped.Mesh(0), 0);
    EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeFace), along * across);
    EXPECT_EQ(CountOf(plate.pattern, VyrQelStTypeNode) - before, (along - 1) * (across - 1));
    EXPECT_GT(VyrTestSmallestArea(plate.pattern, plate.flat.NormalIsUp()), 0.0);
    EXPECT_TRUE(StudioIsSound(*plate.work.studio));
  }
}

TEST(MappedPattern, TheSweepPlacesAStraightStripOnItsGridAndGivesTheSupportItsSagBack)
{
  VyrTestPatternFace plate(VyrTestPatternFace::Even(20, 2, 60.0, 5.0));
  ASSERT_TRUE(plate.flat.IsReady());
  const Loop loop(plate);
  ASSERT_EQ(loop.result, S_OK);
  VyrQelPatMapped mapped(plate.pattern);
  const int size = static_cast<int>(loop.nodes.size());
  mapped.SetBoundary(size, loop.nodes.data(), loop.tags.data(), 1, &size);
  VyrQelStNode** grid = nullptr;
  int N = 0;
  int M = 0;
  ASSERT_EQ(mapped.ComputeGrid(grid, N, M), S_OK);
  ASSERT_EQ(N, 21);
  ASSERT_EQ(M, 3);

  int nbCorners = 0;
  VyrQelPatContourSegment** corners = mapped.GetMappedCorners(nbCorners, N, M);
  ASSERT_NE(corners, nullptr);
  std::vector<double> xyz(3 * static_cast<std::size_t>(size));
  std::vector<double> u(static_cast<std::size_t>(size));
  std::vector<double> v(static_cast<std::size_t>(size));
  std::vector<VyrQelStNode*> frame(static_cast<std::size_t>(N * M));
  int cornerIndex[4] = {-1, -1, -1, -1};
  mapped.FillGridBoundary(corners, frame.data(), N, M, xyz.data(), u.data(), v.data(), cornerIndex);
  delete[] corners;
  EXPECT_EQ(cornerIndex[1], N - 1);
  EXPECT_EQ(cornerIndex[2], N + M - 2);
  EXPECT_EQ(cornerIndex[3], 2 * N + M - 3);

  const double sag2 = plate.flat.support->GetSag2();
  VyrQelPatSweepInterpolator sweep(xyz.data(), cornerIndex, size);
  ASSERT_EQ(mapped.ComputeSweepPositions(grid, N, M, &sweep), S_OK);
  EXPECT_EQ(plate.flat.support->GetSag2(), sag2);
  for (int j = 1; j + 1 < M; ++j)
    for (int i = 1; i + 1 < N; ++i)
    {
      const double* p = grid[j * N + i]->GetCoordinates();
      EXPECT_NEAR(p[0], 10.0 + 3.0 * i, 1e-6) << i << " " << j;
      EXPECT_NEAR(p[1], 10.0 + 2.5 * j, 1e-6) << i << " " << j;
    }
  EXPECT_EQ(mapped.ComputeSweepPositions(grid, 1, M, &sweep), E_UNEXPECTED);
  EXPECT_EQ(mapped.ComputeSweepPositions(grid, N, M, nullptr), E_UNEXPECTED);
  std::free(grid);
}
