// The generic split lines on flat sheets: the candidate points that curved boundary parts give, the
// far ends found across the face (nearest, or through a medial skeleton), the lines square across a
// strip, and the whole computation. Expected values come from the sheets' geometry: the top of an
// arch, feet of perpendiculars, the ends of a strip.
#include "MultiBlockSheet.h"
#include "VyrIQelStSpec.h"
#include "VyrMathPoint.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplitLineParts.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSurface.h"

#include <cmath>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
void ExpectPoint(const VyrQelStSplitPoint* point, Xy expected, double tolerance)
{
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(point->Point[0], expected[0], tolerance);
  EXPECT_NEAR(point->Point[1], expected[1], tolerance);
}

VyrQelStListOfPartitions Bounding(Sheet& sheet)
{
  VyrQelStListOfPartitions list(10);
  for (VyrIQelStPartition* edge : sheet.work.edges)
    list.Add(edge);
  return list;
}

int NbLines(const VyrQelArrayOfPtr& A, const VyrQelArrayOfPtr& B)
{
  int lines = 0;
  for (int i = 1; i <= A.Size() && i <= B.Size(); ++i)
    lines += A[i] && B[i] ? 1 : 0;
  return lines;
}

// A medial edge along y = 5 of the 40 x 10 sheet, a point every `step` millimetres from x = 5 to 35,
// each facing the bottom (side 0) and the top (side 1) at `shift` farther along x. Given a
// partition off the face, the points between x = 15 and 25 face the bottom on it instead.
VyrQelMedialSkeleton* StripSkeleton(Sheet& sheet, double step = 1.0, double shift = 0.0,
                                    VyrIQelStPartition* offTheFace = nullptr)
{
  auto* skeleton = new VyrQelMedialSkeleton();
  VyrQelMedialSkeleton::Edge edge;
  const int n = static_cast<int>(std::lround(30.0 / step));
  for (int k = 0; k <= n; ++k)
  {
    const double x = 5.0 + step * k;
    VyrQelMedialBoundaryPoint point;
    point.AxisPoint[0] = x;
    point.AxisPoint[1] = 5.0;
    point.Sides[0].Point[0] = x;
    point.Sides[0].Curve = x < 20 ? sheet.edge(0) : sheet.edge(1);
    point.Sides[0].Parameter = x < 20 ? x : x - 20.0;
    if (offTheFace && x > 15.0 && x < 25.0)
      point.Sides[0].Curve = offTheFace;
    point.Sides[1].Point[0] = x + shift;
    point.Sides[1].Point[1] = 10.0;
    point.Sides[1].Curve = sheet.edge(3);
    point.Sides[1].Parameter = x + shift;
    edge.coordinates.insert(edge.coordinates.end(), {x, 5.0, 0.0});
    edge.points.push_back(point);
    edge.reached.push_back(2);
  }
  skeleton->AddEdge(edge);
  return skeleton;
}

// Appends to `edge` a medial point at (x, 5) of the strip facing the bottom (edge 0, from x = 0)
// and the top (edge `top`, from x = 40) straight across, with `reached` boundary points.
void AddFacingPoint(VyrQelMedialSkeleton::Edge& edge, Sheet& sheet, int top, double x, int reached = 2)
{
  VyrQelMedialBoundaryPoint point;
  point.AxisPoint[0] = x;
  point.AxisPoint[1] = 5.0;
  point.Sides[0].Point[0] = x;
  point.Sides[0].Curve = sheet.edge(0);
  point.Sides[0].Parameter = x;
  point.Sides[1].Point[0] = x;
  point.Sides[1].Point[1] = 10.0;
  point.Sides[1].Curve = sheet.edge(top);
  point.Sides[1].Parameter = 40.0 - x;
  edge.coordinates.insert(edge.coordinates.end(), {x, 5.0, 0.0});
  edge.points.push_back(point);
  edge.reached.push_back(reached);
}

// Binds the computation to the sheet's face with a skeleton of one medial edge: a point facing the
// bottom and top `top` at every millimetre from x = 5 to `last`.
void SkeletonOfOneRun(VyrQelStMultiBlockComputation& computation, Sheet& sheet, int top, double last)
{
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  auto* skeleton = new VyrQelMedialSkeleton();
  VyrQelMedialSkeleton::Edge edge;
  for (double x = 5.0; x <= last; x += 1.0)
    AddFacingPoint(edge, sheet, top, x);
  skeleton->AddEdge(edge);
  computation.Skeleton = skeleton;
}

// The one line that a forward walk of a skeleton of one run (`SkeletonOfOneRun`) places across the
// sheet's strip: its start from the bottom, its far end on the top. The records go with it.
struct LineOfOneRun
{
  ~LineOfOneRun()
  {
    DeleteAll(A);
    DeleteAll(B);
  }

  void Compute(Sheet& sheet, int top, double last)
  {
    ASSERT_NO_FATAL_FAILURE(SkeletonOfOneRun(computation, sheet, top, last));
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), 1, A, B), S_OK);
    ASSERT_EQ(NbLines(A, B), 1);
    start = static_cast<VyrQelStSplitPoint*>(A[1]);
    end = static_cast<VyrQelStSplitPoint*>(B[1]);
  }

  VyrQelStMultiBlockComputation computation;
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  const VyrQelStSplitPoint* start = nullptr;
  const VyrQelStSplitPoint* end = nullptr;
};

// The work face stands on the plate's faces, so that its medial axis can be built.
void StandOnThePlate(Sheet& sheet)
{
  int count = 0;
  VyrQelTessFace** faces = sheet.support->GetAllFaces(count);
  ASSERT_GT(count, 0);
  auto* surface = new VyrQelTessSurface(sheet.support.get());
  surface->SetTessFaces(count, faces);
  sheet.work.face->SetGeometry(surface);
  surface->Release();
}

// A bead over the given edges of the source (by index, run against their direction): a face of the
// source with an active bead specification, which the caller releases.
VyrIQelStSpec* BeadOver(Sheet& sheet, const std::vector<int>& edges)
{
  std::vector<VyrIQelStPartition*> sides;
  for (const int i : edges)
    sides.push_back(sheet.source.edges[static_cast<std::size_t>(i)]);
  sheet.source.Face(sides, std::vector<int>(sides.size(), -1));
  VyrQelExtIStPartition2D* bead = sheet.source.face;
  auto* manager = new VyrQelStSpecsManager();
  manager->Initialize(sheet.source.test.studio);
  manager->Release();
  VyrIQelStSpec* spec = nullptr;
  EXPECT_EQ(manager->CreateSpec("VyrQelStudioBeadSpecObj", spec), S_OK);
  if (!spec)
    return nullptr;
  spec->SetStudio(sheet.source.test.studio);
  VyrQelStListOfPartitions on;
  on.Add(bead);
  EXPECT_EQ(spec->SetPartitions(on), S_OK);
  EXPECT_EQ(bead->AddSpec(spec), S_OK);
  const VyrQelStSpecCompatibility alone[1] = {VyrQelStSpecAlone};
  spec->SetCompatibility(alone);
  EXPECT_EQ(bead->GetActiveSpec(), spec);
  return spec;
}

// A bead over the two top arcs of the tip sheet.
VyrIQelStSpec* BeadOverTheTip(Sheet& sheet) { return BeadOver(sheet, {2, 3}); }
}  // namespace

// The segment of a shape that holds an abscissa strictly inside it; a shape of one segment names
// none, so a far end on it is judged straight by the curvature flag alone.
TEST(SplitLineShapes, AnAbscissaLiesOnTheSegmentThatHoldsItStrictly)
{
  struct Case
  {
    std::vector<double> breakpoints;
    double abscissa;
    int segment;
  } const cases[] = {
      {{0.0, 10.0}, 5.0, 0},      {{0.0, 4.0, 10.0}, 2.0, 1},  {{0.0, 4.0, 10.0}, 7.0, 2},
      {{0.0, 4.0, 10.0}, 4.0, 0}, {{0.0, 4.0, 10.0}, 11.0, 0}, {{0.0, 2.0, 4.0, 10.0}, 3.0, 2},
  };
  for (const Case& c : cases)
  {
    VyrQelStSplitLineParts::Shape shape;
    shape.t.assign(1, 0.0);
    shape.t.insert(shape.t.end(), c.breakpoints.begin(), c.breakpoints.end());
    shape.kinds.assign(shape.t.size(), 0);
    EXPECT_EQ(shape.SegmentAt(c.abscissa), c.segment)
        << c.breakpoints.size() << " breakpoints, abscissa " << c.abscissa;
  }
}

TEST(BoundarySplitPoints, AStraightBoundaryGivesNoCandidateAndNoLine)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr R;
  EXPECT_EQ(computation.ComputeCornerSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
  EXPECT_EQ(computation.ComputeConcaveSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
  EXPECT_EQ(computation.ComputeBeadBorderSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
  EXPECT_EQ(R.Size(), 0);
  EXPECT_EQ(computation.ComputeCornerSplitPoints(sheet.edge(0), sheet.support.get(), R), E_INVALIDARG);
  EXPECT_EQ(computation.ComputeConcaveSplitPoints(sheet.face(), nullptr, R), E_INVALIDARG);

  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  EXPECT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
  EXPECT_EQ(NbLines(A, B), 0);
  EXPECT_EQ(computation.ComputeSplitLinePoints(nullptr, A, B), E_INVALIDARG);
  EXPECT_EQ(computation.ComputeSplitLinePoints(sheet.edge(0), A, B), E_INVALIDARG);
  // A face that belongs to no studio.
  auto* alone = new VyrQelExtIStPartition2D();
  EXPECT_EQ(computation.ComputeSplitLinePoints(alone, A, B), E_FAIL);
  alone->Release();
  DeleteAll(A);
  DeleteAll(B);
}

TEST(BoundarySplitPoints, TheTopOfAnArchBulgingIntoTheFaceIsItsConcavePoint)
{
  Sheet sheet(Layout::ArchShape{});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr R;
  // The arch turns away from the face: no bend to put a corner vertex at.
  ASSERT_EQ(computation.ComputeCornerSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
  EXPECT_EQ(R.Size(), 0);
  ASSERT_EQ(computation.ComputeConcaveSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
  ASSERT_EQ(R.Size(), 1);
  const auto* top = static_cast<VyrQelStSplitPoint*>(R[1]);
  EXPECT_EQ(top->SplitType, VyrQelStSplitPoint::Concave);
  EXPECT_EQ(top->Partition, sheet.edge(0));
  EXPECT_EQ(top->LoopPosition, 0);
  ExpectPoint(top, {20.0, 8.0}, 0.05);

  // A record exactly half a size away in space is near enough to refuse the top.
  VyrQelArrayOfPtr taken;
  VyrQelStSplitPoint* beside = Record(sheet.edge(1), 0.0);
  beside->Point[0] = top->Point[0] + kSize / 2.0;
  beside->Point[1] = top->Point[1];
  beside->Point[2] = top->Point[2];
  taken.Append(beside);
  ASSERT_EQ(computation.ComputeConcaveSplitPoints(sheet.face(), sheet.support.get(), taken), S_OK);
  ASSERT_EQ(taken.Size(), 2);
  const auto* moved = static_cast<VyrQelStSplitPoint*>(taken[2]);
  EXPECT_GT(VyrMathPoint(moved->Point).DistanceTo(VyrMathPoint(beside->Point)), kSize / 2.0);
  DeleteAll(taken);
  DeleteAll(R);
}

TEST(BoundarySplitPoints, ACornerVertexGoesWhereAnInwardBendIsSharpest)
{
  // The dip of the sheet as a parabola: from inside the face its bottom turns inward, most sharply
  // at (20, -depth). Over two sizes of walk it turns by 2 atan(0.16 depth / 2): 43.6 degrees at
  // depth 5, 65 at depth 8, 18 at depth 2 (30 or less: no corner).
  struct Row
  {
    double depth;
    double minAngle, maxAngle;  // the quadrangle angle limits
    bool corner;
  };
  const std::vector<Row> rows = {
      {8.0, 20.0, 170.0, true},
      {5.0, 20.0, 170.0, true},
      {2.0, 20.0, 170.0, false},
      {5.0, 0.0, 0.0, false},  // without criteria only an angle of exactly 0 would qualify
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::Message() << "depth " << row.depth << ", limits " << row.maxAngle);
    Sheet sheet(Layout::DipShape{0.0, row.depth});
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
    computation.MinAngleQD4Value = row.minAngle;
    computation.MaxAngleQD4Value = row.maxAngle;
    VyrQelArrayOfPtr R;
    ASSERT_EQ(computation.ComputeCornerSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
    ASSERT_EQ(R.Size(), row.corner ? 1 : 0);
    if (!row.corner)
      continue;
    const auto* corner = static_cast<VyrQelStSplitPoint*>(R[1]);
    EXPECT_EQ(corner->SplitType, VyrQelStSplitPoint::CornerBend);
    EXPECT_EQ(corner->Partition, sheet.edge(0));
    EXPECT_EQ(corner->Node, nullptr);
    ExpectPoint(corner, {20.0, -row.depth}, 0.05);

    // A record within half a size of that abscissa, even on another edge, moves the corner to the
    // sharpest bend at least half a size away.
    VyrQelArrayOfPtr taken;
    taken.Append(Record(sheet.edge(2), corner->Abscissa));
    ASSERT_EQ(computation.ComputeCornerSplitPoints(sheet.face(), sheet.support.get(), taken), S_OK);
    ASSERT_EQ(taken.Size(), 2);
    EXPECT_GE(std::abs(static_cast<VyrQelStSplitPoint*>(taken[2])->Abscissa - corner->Abscissa), kSize / 2.0);
    DeleteAll(taken);
    // A record exactly half a size from the sharpest bend is within reach too.
    const double beside = corner->Abscissa + kSize / 2.0;
    ASSERT_EQ(beside - corner->Abscissa, kSize / 2.0);
    taken.Append(Record(sheet.edge(2), beside));
    ASSERT_EQ(computation.ComputeCornerSplitPoints(sheet.face(), sheet.support.get(), taken), S_OK);
    ASSERT_EQ(taken.Size(), 2);
    EXPECT_GT(std::abs(static_cast<VyrQelStSplitPoint*>(taken[2])->Abscissa - beside), kSize / 2.0);
    DeleteAll(taken);
    DeleteAll(R);
  }
}

TEST(BoundarySplitPoints, WhereTwoBeadBordersMeetAtAReflexCornerALineStarts)
{
  // The tip sheet with a bead over its two top arcs (a face of the source with an active bead
  // specification): the arcs are as long as each other. At a notch (the tip at y = 10) the face's
  // angle between them is 233 degrees: one bead-border point at the tip, the start of the second
  // arc, and the line from it to the nearest free edge, the bottom straight below (the tip is a
  // corner, which a bead-border line may start at). At a peak (y = 30) the angle is 127: none.
  for (const double tipY : {10.0, 30.0})
  {
    SCOPED_TRACE(tipY);
    Sheet sheet(Layout::TipShape{tipY});
    ASSERT_TRUE(sheet.support);
    VyrIQelStSpec* spec = BeadOverTheTip(sheet);
    ASSERT_NE(spec, nullptr);

    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
    VyrQelArrayOfPtr R;
    ASSERT_EQ(computation.ComputeBeadBorderSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
    if (tipY > 20.0)
    {
      EXPECT_EQ(R.Size(), 0);
      EXPECT_EQ(NbLines(A, B), 0);
    }
    else
    {
      ASSERT_EQ(R.Size(), 1);
      const auto* border = static_cast<VyrQelStSplitPoint*>(R[1]);
      EXPECT_EQ(border->SplitType, VyrQelStSplitPoint::BeadBorder);
      EXPECT_EQ(border->Partition, sheet.edge(3));
      EXPECT_EQ(border->Abscissa, 0.0);
      ExpectPoint(border, {20.0, 10.0}, 1e-9);
      ASSERT_EQ(NbLines(A, B), 1);
      ExpectPoint(static_cast<VyrQelStSplitPoint*>(A[1]), {20.0, 10.0}, 1e-9);
      ExpectPoint(static_cast<VyrQelStSplitPoint*>(B[1]), {20.0, 0.0}, 1e-3);
      EXPECT_EQ(static_cast<VyrQelStSplitPoint*>(B[1])->Partition, sheet.edge(0));
    }
    DeleteAll(R);
    DeleteAll(A);
    DeleteAll(B);
    spec->Release();
  }
}

TEST(SplitLines, ThroughASkeletonALineFromABeadBorderLeavesSquareToTheBorder)
{
  // The notched tip sheet with its bead and its medial axis: the far end of the tip's line is where
  // the perpendicular to the second arc at the tip meets the bottom; with quadrangle angle limits
  // it moves along the bottom, by at most a size, to where the line stands most evenly between
  // its two angles there (toward x = 20, straight below the tip). The arc may run either way.
  for (const bool against : {false, true})
    for (const double maxAngle : {0.0, 170.0})
    {
      SCOPED_TRACE(::testing::Message() << maxAngle << (against ? ", second arc against the loop" : ""));
      Sheet sheet(Layout::TipShape{10.0, against});
      ASSERT_TRUE(sheet.support);
      VyrIQelStSpec* spec = BeadOverTheTip(sheet);
      ASSERT_NE(spec, nullptr);
      StandOnThePlate(sheet);
      VyrQelStMultiBlockComputation computation;
      ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
      ASSERT_EQ(computation.ComputeMedialAxis(sheet.face()), S_OK);
      computation.MinAngleQD4Value = maxAngle > 0.0 ? 20.0 : 0.0;
      computation.MaxAngleQD4Value = maxAngle;
      VyrQelArrayOfPtr A;
      VyrQelArrayOfPtr B;
      ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
      ASSERT_EQ(NbLines(A, B), 1);
      const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
      const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
      EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::BeadBorder);
      ExpectPoint(start, {20.0, 10.0}, 1e-9);
      EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::OppositeOfBeadBorder);
      EXPECT_EQ(end->Partition, sheet.edge(0));
      // Into the face, square to the arc's tangent at the tip.
      const VyrQelTessCurve* arc =
          dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(3)->GetImpl())->GetCurve();
      double T[3] = {};
      ASSERT_EQ(arc->GetTangent(against ? arc->GetLength(-1) : 0.0, T, 0.001, 0), S_OK);
      const double foot = 20.0 + 10.0 * T[1] / T[0];
      ExpectPoint(end, {maxAngle > 0.0 ? foot + kSize : foot, 0.0}, 1e-6);
      DeleteAll(A);
      DeleteAll(B);
      spec->Release();
    }
}

TEST(OppositeSplitPoints, TheNearestReachablePointAcrossTheFaceWithItsFilters)
{
  Sheet sheet(Layout::ArchShape{});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelStListOfPartitions bounding = Bounding(sheet);
  const double middle =
      dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(0)->GetImpl())->GetCurve()->GetLength(-1) / 2;
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(0), middle, VyrQelStSplitPoint::Concave));

  VyrQelStSplitPoint* B = nullptr;
  ASSERT_EQ(computation.ComputeClosestOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(),
                                                         VyrQelStMultiBlockComputation::AnyEdge, B),
            S_OK);
  std::unique_ptr<VyrQelStSplitPoint> held(B);
  ExpectPoint(B, {20.0, 20.0}, 1e-3);
  EXPECT_EQ(B->Partition, sheet.edge(2));
  EXPECT_EQ(B->SplitType, VyrQelStSplitPoint::OppositeOfConcave);

  // Every edge of the sheet is free.
  ASSERT_EQ(computation.ComputeClosestOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(),
                                                         VyrQelStMultiBlockComputation::OnSharedEdge, B),
            S_OK);
  EXPECT_EQ(B, nullptr);
  ASSERT_EQ(computation.ComputeClosestOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(),
                                                         VyrQelStMultiBlockComputation::OnFreeEdge, B),
            S_OK);
  held.reset(B);
  ExpectPoint(B, {20.0, 20.0}, 1e-3);

  VyrQelStListOfPartitions none(10);
  EXPECT_EQ(
      computation.ComputeClosestOppositeSplitPoint(A.get(), none, sheet.face(), sheet.support.get(), 0, B),
      E_UNEXPECTED);
  EXPECT_EQ(B, nullptr);
  EXPECT_EQ(computation.ComputeClosestOppositeSplitPoint(nullptr, bounding, sheet.face(), sheet.support.get(),
                                                         0, B),
            E_INVALIDARG);
}

TEST(OppositeSplitPoints, OnAFaceWithAHoleEachEndIsMeasuredOnItsOwnLoop)
{
  Sheet sheet(/*withHole=*/true);
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelStListOfPartitions bounding = Bounding(sheet);
  // (20, 3) on the bottom of the hole: the outer bottom lies 3 below, the hole's top 4 above across
  // the hole. The angles at (20, 3) are those of the hole's bottom, not of the outer loop's element
  // at the same position.
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(8), 5.0, VyrQelStSplitPoint::Concave));
  VyrQelStSplitPoint* B = nullptr;
  ASSERT_EQ(computation.ComputeClosestOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(),
                                                         0, B),
            S_OK);
  std::unique_ptr<VyrQelStSplitPoint> held(B);
  ExpectPoint(B, {20.0, 0.0}, 1e-3);
  // Of the two bottom edges at the same distance the first in the list.
  EXPECT_EQ(B->Partition, sheet.edge(0));
}

TEST(OppositeSplitPoints, ThroughTheMedialSkeletonTheRayCrossesTheStrip)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelStListOfPartitions bounding = Bounding(sheet);
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(0), 10.0, VyrQelStSplitPoint::BeadBorder));
  VyrQelStSplitPoint* B = nullptr;
  EXPECT_EQ(computation.ComputeOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(), 0, B),
            E_UNEXPECTED);
  computation.Skeleton = new VyrQelMedialSkeleton();
  EXPECT_EQ(computation.ComputeOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(), 0, B),
            E_FAIL);
  computation.Skeleton->Release();
  computation.Skeleton = StripSkeleton(sheet);

  ASSERT_EQ(computation.ComputeOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(), 0, B),
            S_OK);
  std::unique_ptr<VyrQelStSplitPoint> held(B);
  ExpectPoint(B, {10.0, 10.0}, 1e-3);
  EXPECT_EQ(B->Partition, sheet.edge(3));
  EXPECT_EQ(B->SplitType, VyrQelStSplitPoint::OppositeOfBeadBorder);

  // From (2, 0) the nearest skeleton point is the edge's end: the nearest reachable point serves.
  A.reset(Record(sheet.edge(0), 2.0, VyrQelStSplitPoint::Concave));
  ASSERT_EQ(computation.ComputeOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(), 0, B),
            S_OK);
  held.reset(B);
  ExpectPoint(B, {2.0, 10.0}, 1e-3);
  EXPECT_EQ(B->SplitType, VyrQelStSplitPoint::OppositeOfConcave);
}

TEST(MedialAxis, TheSkeletonOfTheStripRunsDownItsMiddleAndLeadsAcrossIt)
{
  // The 40 x 10 sheet, plain or with its 10 x 4 hole: the medial axis of the strip runs along
  // y = 5 from x = 5 to 35 (beside the hole it splits in two), never through the hole; the ray
  // toward it from the bottom meets the top straight above.
  for (const bool withHole : {false, true})
  {
    SCOPED_TRACE(withHole ? "with a hole" : "plain");
    Sheet sheet(withHole);
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    EXPECT_EQ(computation.ComputeMedialAxis(nullptr), E_INVALIDARG);
    EXPECT_EQ(computation.ComputeMedialAxis(sheet.face()), E_FAIL);  // no geometry under the face yet
    EXPECT_EQ(computation.Skeleton, nullptr);

    StandOnThePlate(sheet);
    ASSERT_EQ(computation.ComputeMedialAxis(sheet.face()), S_OK);
    ASSERT_NE(computation.Skeleton, nullptr);
    ASSERT_GT(computation.Skeleton->GetNumberOfEdges(), 0);

    double lowest = 40.0;
    double highest = 0.0;
    for (int e = 0; e < computation.Skeleton->GetNumberOfEdges(); ++e)
    {
      const double* xyz = nullptr;
      const int n = computation.Skeleton->GetEdgeCoordinates(e, xyz);
      for (int k = 0; k + 2 < n; k += 3)
      {
        const double x = xyz[k];
        const double y = xyz[k + 1];
        EXPECT_TRUE(x > 0.0 && x < 40.0 && y > 0.0 && y < 10.0) << x << ", " << y;
        const bool inHole = withHole && x > 15.0 && x < 25.0 && y > 3.0 && y < 7.0;
        EXPECT_FALSE(inHole) << x << ", " << y;
        if (std::abs(y - 5.0) < 0.25)
        {
          lowest = std::min(lowest, x);
          highest = std::max(highest, x);
        }
      }
    }
    EXPECT_LT(lowest, 5.0 + kSize);
    EXPECT_GT(highest, 35.0 - kSize);

    VyrQelStListOfPartitions bounding = Bounding(sheet);
    // From a bead-border start only a crossing found through the skeleton gives the far end that
    // type. Beside the hole the branches meet at (10, 5): a start below that point projects on the
    // ends of every medial edge, and the nearest point across serves instead.
    for (const double x : {7.5, 10.0})
    {
      SCOPED_TRACE(x);
      std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(0), x, VyrQelStSplitPoint::BeadBorder));
      VyrQelStSplitPoint* B = nullptr;
      ASSERT_EQ(
          computation.ComputeOppositeSplitPoint(A.get(), bounding, sheet.face(), sheet.support.get(), 0, B),
          S_OK);
      std::unique_ptr<VyrQelStSplitPoint> held(B);
      ExpectPoint(B, {x, 10.0}, 1e-3);
      EXPECT_EQ(B->Partition, sheet.edge(3));
      const bool atBranch = withHole && x == 10.0;
      EXPECT_EQ(B->SplitType, atBranch ? VyrQelStSplitPoint::None : VyrQelStSplitPoint::OppositeOfBeadBorder);
    }
    // Initialised again, the computation lets go of the skeleton of its earlier run.
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    EXPECT_EQ(computation.Skeleton, nullptr);
  }
}

TEST(SkeletonSplitLines, AStraightStripGetsOneLineSquareAcrossBeforeEachEnd)
{
  for (const int direction : {1, -1})
  {
    SCOPED_TRACE(direction);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    EXPECT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
              E_UNEXPECTED);
    computation.Skeleton = StripSkeleton(sheet);
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
              S_OK);
    ASSERT_EQ(NbLines(A, B), 1);
    const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
    EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::SkeletonStart);
    EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::SkeletonEnd);
    EXPECT_NEAR(start->Point[1], 0.0, 1e-6);
    EXPECT_NEAR(end->Point[1], 10.0, 1e-6);
    EXPECT_NEAR(start->Point[0], end->Point[0], 1e-3);  // square across
    // From the last pair met before the walk's end, short of the corner by a tenth of the size at least.
    if (direction > 0)
    {
      EXPECT_GE(start->Point[0], 34.0 - 1e-6);
      EXPECT_LE(start->Point[0], 40.0 - 0.1 * kSize);
    }
    else
    {
      EXPECT_LE(start->Point[0], 6.0 + 1e-6);
      EXPECT_GE(start->Point[0], 0.1 * kSize);
    }
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SkeletonSplitLines, TheStripsOwnSkeletonGivesALineSquareAcrossBeforeEachEnd)
{
  // The medial axis computed from the sheet itself: its middle edge runs along y = 5 between the
  // branch points at x = 5 and 35, a point about every size, each facing the bottom and the top
  // straight across; walked either way it cuts the strip once, square across, beyond the last point
  // before the end and short of the corner by a tenth of the size at least.
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  StandOnThePlate(sheet);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeMedialAxis(sheet.face()), S_OK);
  const VyrQelMedialSkeleton& skeleton = *computation.Skeleton;
  int middle = -1;
  for (int e = 0; e < skeleton.GetNumberOfEdges(); ++e)
    if (middle < 0 ||
        skeleton.GetEdgeNumberOfBoundaryPoints(e) > skeleton.GetEdgeNumberOfBoundaryPoints(middle))
      middle = e;
  const int n = skeleton.GetEdgeNumberOfBoundaryPoints(middle);
  EXPECT_NEAR(n - 1, 30.0 / kSize, 1.0);
  for (int i = 0; i < n; ++i)
  {
    VyrQelMedialBoundaryPoint point;
    ASSERT_EQ(skeleton.GetEdgeBoundaryPoints(middle, i, point), 2);
    EXPECT_NEAR(point.AxisPoint[1], 5.0, 1e-3);
    if (i == 0 || i == n - 1)
      continue;
    for (const VyrQelMedialBoundaryPoint::Side& side : point.Sides)
      EXPECT_NEAR(side.Point[0], point.AxisPoint[0], 1e-6);
    // The bottom in two edges: each point knows the edge it lies on and its abscissa there.
    const VyrQelMedialBoundaryPoint::Side& bottom =
        point.Sides[0].Point[1] < 5.0 ? point.Sides[0] : point.Sides[1];
    const bool first = bottom.Point[0] < 20.0;
    if (std::abs(bottom.Point[0] - 20.0) > 1e-9)  // at the vertex both edges are right
    {
      EXPECT_EQ(bottom.Curve, first ? sheet.edge(0) : sheet.edge(1));
    }
    EXPECT_NEAR(bottom.Parameter, first ? bottom.Point[0] : bottom.Point[0] - 20.0, 1e-6);
  }

  // The edge runs either way along the strip: the two walks end at opposite ends.
  double at[2] = {0.0, 0.0};
  for (const int direction : {1, -1})
  {
    SCOPED_TRACE(direction);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
              S_OK);
    ASSERT_EQ(NbLines(A, B), 1);
    const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
    EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::SkeletonStart);
    EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::SkeletonEnd);
    EXPECT_NEAR(std::abs(end->Point[1] - start->Point[1]), 10.0, 1e-6);
    EXPECT_NEAR(start->Point[0], end->Point[0], 1e-3);
    const double fromEnd = std::min(start->Point[0], 40.0 - start->Point[0]);
    EXPECT_GE(fromEnd, 0.1 * kSize);
    EXPECT_LE(fromEnd, 5.0);
    at[direction > 0 ? 0 : 1] = start->Point[0];
    DeleteAll(A);
    DeleteAll(B);
  }
  EXPECT_GT(std::abs(at[0] - at[1]), 30.0);
}

TEST(SkeletonSplitLines, NoLineWhereThePairsNeverFaceOrNeverMoveAQuarterSize)
{
  // Boundary points 3 apart along x across a strip 10 wide are seen 31 degrees off straight from
  // the medial point: no pair faces the other. Medial points 0.4 apart never move a quarter size
  // (0.5) between two facing pairs: the sides' senses are never known.
  for (const auto& [step, shift] : {std::pair{1.0, 3.0}, std::pair{0.4, 0.0}})
  {
    SCOPED_TRACE(::testing::Message() << step << ", " << shift);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    computation.Skeleton = StripSkeleton(sheet, step, shift);
    for (const int direction : {1, -1})
    {
      VyrQelArrayOfPtr A;
      VyrQelArrayOfPtr B;
      ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
                S_OK);
      EXPECT_EQ(A.Size() + B.Size(), 0);
    }
  }
}

TEST(TransitionSplitLines, AFaceWithAHoleGetsNone)
{
  Sheet sheet(/*withHole=*/true);
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  EXPECT_EQ(computation.ComputeTransitionSplitLines(sheet.face(), sheet.support.get(), A, B), E_FAIL);
  EXPECT_EQ(A.Size() + B.Size(), 0);
  EXPECT_EQ(computation.ComputeTransitionSplitLines(sheet.face(), nullptr, A, B), E_INVALIDARG);
}

TEST(TransitionSplitLines, WhereTheBottomTurnsCurvedALineCrossesSquareToTheSharedTop)
{
  // The bottom of the dip sheet is its loop's first element: both of its transitions are seen on
  // the second visit of that element. A line leaves each end of the arc (15 and 25 along x) square
  // to the top once the top is shared; the far end lies on the top's distribution of the size
  // (an even x) and the start slides on the arc to face it. An arc whose end tangents differ by
  // less than about 32 degrees counts as straight: no transition.
  struct Row
  {
    double radius;
    bool sharedTop;
    std::vector<double> lines;  // x of each line's transition
  };
  const std::vector<Row> rows = {
      {8.0, true, {15.0, 25.0}},
      {8.0, false, {}},  // free bottom to free top: no line
      {20.0, true, {}},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::Message() << "radius " << row.radius << (row.sharedTop ? ", shared top" : ""));
    Sheet sheet(Layout::DipShape{row.radius});
    ASSERT_TRUE(sheet.support);
    if (row.sharedTop)
      sheet.source.Face({sheet.source.edges[2]}, {1});
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeTransitionSplitLines(sheet.face(), sheet.support.get(), A, B), S_OK);
    ASSERT_EQ(NbLines(A, B), static_cast<int>(row.lines.size()));
    for (int i = 1; i <= A.Size(); ++i)
    {
      const auto* P = static_cast<VyrQelStSplitPoint*>(A[i]);
      const auto* Q = static_cast<VyrQelStSplitPoint*>(B[i]);
      const double x = row.lines[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(P->SplitType, VyrQelStSplitPoint::TransitionStart);
      EXPECT_EQ(Q->SplitType, VyrQelStSplitPoint::TransitionEnd);
      EXPECT_EQ(P->Partition, sheet.edge(0));
      EXPECT_EQ(Q->Partition, sheet.edge(2));
      EXPECT_NEAR(P->Point[0], x, kSize);
      EXPECT_LE(P->Point[1], 1e-9);
      EXPECT_NEAR(Q->Point[1], 20.0, 1e-9);
      EXPECT_NEAR(Q->Point[0], x, kSize);
      EXPECT_NEAR(std::remainder(Q->Point[0], kSize), 0.0, 1e-6);
      EXPECT_NEAR(P->Point[0], Q->Point[0], 0.05);  // square to the top
    }
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SplitLines, AnArchIsCutFromItsTopStraightAcrossToASharedEdge)
{
  Sheet sheet(Layout::ArchShape{});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  // A point on a free edge looks for a shared far end: with every edge free there is none.
  ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
  EXPECT_EQ(NbLines(A, B), 0);
  DeleteAll(A);
  DeleteAll(B);

  // A second face on the source's top edge makes the top shared.
  sheet.source.Face({sheet.source.edges[2]}, {1});
  // The lines are measured on the support of the face's own studio, also when the computation was
  // given another studio (here the source's, which has none).
  VyrQelStudioBase* other = sheet.source.test.studio;
  other->SetMeshSizes(kSize, 0.5, 8.0);
  other->SetCriteriaSet(sheet.criteria);
  VyrQelStMultiBlockComputation onOther;
  ASSERT_EQ(onOther.Init(other, sheet.face(), kSize), S_OK);
  for (VyrQelStMultiBlockComputation* run : {&computation, &onOther})
  {
    SCOPED_TRACE(run == &computation ? "the face's studio" : "another studio");
    ASSERT_EQ(run->ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
    ASSERT_EQ(NbLines(A, B), 1);
    for (int i = 1; i <= A.Size(); ++i)
      if (A[i] && B[i])
      {
        ExpectPoint(static_cast<VyrQelStSplitPoint*>(A[i]), {20.0, 8.0}, 0.05);
        ExpectPoint(static_cast<VyrQelStSplitPoint*>(B[i]), {20.0, 20.0}, 0.05);
      }
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SkeletonSplitLines, AnAngleThatCannotBeMeasuredEndsTheSidesSearch)
{
  // The dip sheet walked along a medial edge at y = 10 whose pairs face each other straight across
  // up to x = 15, where the bottom turns down into the dip: the run closes there, and the search
  // along the bottom forms its first candidate a few tenths into the dip, cast straight up to the
  // top. With the top meshed so that the candidate's far end snaps to a lone node at x = 15.5, the
  // walks around that node come back onto it and the line's angles there cannot be measured: the
  // bottom's search ends without a line, even though farther down the dip the cast would reach the
  // top's denser nodes. With the top left unmeshed the first candidate is the line.
  for (const bool meshedTop : {false, true})
  {
    SCOPED_TRACE(meshedTop);
    Sheet sheet(Layout::DipShape{});
    ASSERT_TRUE(sheet.support);
    if (meshedTop)
    {
      // The top runs from (40, 20) to (0, 20): nodes every half millimetre down to x = 17.4, then
      // one alone at 15.5.
      std::vector<Xy> inner;
      for (double x = 39.9; x > 17.3; x -= 0.5)
        inner.push_back({x, 20.0});
      inner.push_back({15.5, 20.0});
      sheet.Mesh(2, inner);
    }
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    auto* skeleton = new VyrQelMedialSkeleton();
    VyrQelMedialSkeleton::Edge edge;
    const auto add = [&](double x, Xy bottom, double bottomAt) {
      VyrQelMedialBoundaryPoint point;
      point.AxisPoint[0] = x;
      point.AxisPoint[1] = 10.0;
      point.Sides[0].Point[0] = bottom[0];
      point.Sides[0].Point[1] = bottom[1];
      point.Sides[0].Curve = sheet.edge(0);
      point.Sides[0].Parameter = bottomAt;
      point.Sides[1].Point[0] = x;
      point.Sides[1].Point[1] = 20.0;
      point.Sides[1].Curve = sheet.edge(2);
      point.Sides[1].Parameter = 40.0 - x;
      edge.coordinates.insert(edge.coordinates.end(), {x, 10.0, 0.0});
      edge.points.push_back(point);
      edge.reached.push_back(2);
    };
    for (double x = 5.0; x <= 15.0; x += 1.0)
      add(x, {x, 0.0}, x);
    // Past the dip's start the medial points see the bottom at x = 19: no longer straight across.
    const VyrQelTessCurve* bottom =
        dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(0)->GetImpl())->GetCurve();
    double foot[3] = {};
    double at = 0.0;
    double gap = 0.0;
    const double below[3] = {19.0, -2.0, 0.0};
    bottom->ClosestPoint(below, foot, at, gap);
    for (const double x : {16.0, 17.0})
      add(x, {foot[0], foot[1]}, at);
    skeleton->AddEdge(edge);
    computation.Skeleton = skeleton;

    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), 1, A, B), S_OK);
    if (meshedTop)
      EXPECT_EQ(A.Size() + B.Size(), 0);
    else
    {
      ASSERT_EQ(NbLines(A, B), 1);
      const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
      const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
      EXPECT_EQ(start->Partition, sheet.edge(0));
      EXPECT_EQ(end->Partition, sheet.edge(2));
      EXPECT_GT(start->Point[0], 15.0);
      EXPECT_LT(start->Point[0], 16.0);
    }
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SkeletonSplitLines, AStepThatEndsNearBothEndsOfAShortEdgeGoesOntoTheNearerOne)
{
  // The strip's bottom is cut at x = 29.6 and 30.1: an edge of 0.5, shorter than twice the minimum
  // size (0.5). The run closes two medial points past its last facing pair at x = 20, so the search
  // along the bottom reaches 10 in ten steps of 1; the tenth lands at x = 30, within the minimum
  // size of both ends of the short edge and nearer its end, where the line starts.
  Sheet sheet(Layout::CutBottomShape{{29.6, 30.1}});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  auto* skeleton = new VyrQelMedialSkeleton();
  VyrQelMedialSkeleton::Edge edge;
  for (double x = 5.0; x <= 20.0; x += 1.0)
    AddFacingPoint(edge, sheet, 4, x);
  AddFacingPoint(edge, sheet, 4, 21.0, 1);  // one boundary point only: passed over
  AddFacingPoint(edge, sheet, 4, 22.0);
  skeleton->AddEdge(edge);
  computation.Skeleton = skeleton;

  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), 1, A, B), S_OK);
  ASSERT_EQ(NbLines(A, B), 1);
  const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
  const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
  EXPECT_NEAR(start->Point[0], 30.1, 1e-4);
  EXPECT_NEAR(start->Point[1], 0.0, 1e-4);
  EXPECT_NEAR(end->Point[0], 30.1, 1e-4);
  EXPECT_NEAR(end->Point[1], 10.0, 1e-4);
  DeleteAll(A);
  DeleteAll(B);
}

TEST(SkeletonSplitLines, AStartPlacedOnTheEdgeBehindKeepsItsAbscissaOnThatEdge)
{
  // The strip's bottom is cut at x = 37.5, both bottom edges shared. The run closes at its last
  // medial point (x = 32); the search along the bottom ends 8 on, at x = 39, a size short of the
  // corner at (40, 0), and the start moves a size back from that corner, to x = 38 on the short
  // edge. The end rule takes it onto that edge's start, farther from the reference pair, so the
  // start is placed again between the positions half a size either way: the one behind, on the long
  // edge at 37, which snaps to that edge's end at 37.5. The start keeps that abscissa of the long
  // edge, not one cut to the short edge's length.
  Sheet sheet(Layout::CutBottomShape{{37.5}});
  ASSERT_TRUE(sheet.support);
  sheet.source.Face({sheet.source.edges[0]}, {1});
  sheet.source.Face({sheet.source.edges[1]}, {1});
  LineOfOneRun line;
  ASSERT_NO_FATAL_FAILURE(line.Compute(sheet, 3, 32.0));
  EXPECT_EQ(line.start->Partition, sheet.edge(0));
  EXPECT_NEAR(line.start->Abscissa, 37.5, 1e-6);
  EXPECT_NEAR(line.start->Point[0], 37.5, 1e-6);
  EXPECT_NEAR(line.start->Point[1], 0.0, 1e-6);
  EXPECT_NEAR(line.end->Point[0], 37.5, 0.5);
  EXPECT_NEAR(line.end->Point[1], 10.0, 1e-6);
}

TEST(OppositeSplitPoints, AMeshedFarSideGivesItsNearestNodeAndTheFarEndsTypeFollowsTheStarts)
{
  // The arch's top meshed with a node every millimetre at x = 39.3 down to 0.3: the foot of the
  // perpendicular from the arch's top, (20, 20), gives way to the node at (20.3, 20), which the far
  // end carries. The far end's type follows the start's: 2, 3 and 6 have their own, others none.
  Sheet sheet(Layout::ArchShape{});
  ASSERT_TRUE(sheet.support);
  std::vector<Xy> inner;
  for (int k = 39; k >= 0; --k)
    inner.push_back(Xy{k + 0.3, 20});
  const std::vector<VyrQelStNode*> nodes = sheet.Mesh(2, inner);
  VyrQelStNode* const expected = nodes[20];  // after the vertex at (40, 20): 39.3, 38.3, ... 20.3
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelStListOfPartitions bounding = Bounding(sheet);
  const double middle =
      dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(0)->GetImpl())->GetCurve()->GetLength(-1) / 2;

  const std::pair<int, int> types[] = {
      {VyrQelStSplitPoint::Concave, VyrQelStSplitPoint::OppositeOfConcave},
      {VyrQelStSplitPoint::CornerLine, VyrQelStSplitPoint::OppositeOfCornerLine},
      {VyrQelStSplitPoint::Type6, VyrQelStSplitPoint::OppositeOfType6},
      {VyrQelStSplitPoint::BeadBorder, VyrQelStSplitPoint::None},
      {VyrQelStSplitPoint::SkeletonStart, VyrQelStSplitPoint::None},
  };
  for (const auto& [type, opposite] : types)
  {
    SCOPED_TRACE(type);
    std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(0), middle, type));
    VyrQelStSplitPoint* B = nullptr;
    ASSERT_EQ(computation.ComputeClosestOppositeSplitPoint(A.get(), bounding, sheet.face(),
                                                           sheet.support.get(),
                                                           VyrQelStMultiBlockComputation::AnyEdge, B),
              S_OK);
    std::unique_ptr<VyrQelStSplitPoint> held(B);
    ExpectPoint(B, {20.3, 20.0}, 1e-6);
    EXPECT_EQ(B->Partition, sheet.edge(2));
    EXPECT_EQ(B->Node, expected);
    EXPECT_EQ(B->SplitType, opposite);
    EXPECT_EQ(B->LoopPosition, 0);
    EXPECT_EQ(B->LoopIndex, 0);
  }
}

TEST(SkeletonSplitLines, BetweenTwoSharedSidesTheLineGoesBackToTheLastFacingPair)
{
  // Bottom and top shared with other faces: the line closing the run is taken back to the last
  // pair that faced each other, x = 34 walking forward and x = 6 walking back, on the size's
  // distribution of both sides, square across.
  for (const int direction : {1, -1})
  {
    SCOPED_TRACE(direction);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    sheet.source.Face({sheet.source.edges[0], sheet.source.edges[1]}, {1, 1});
    sheet.source.Face({sheet.source.edges[3]}, {1});
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    computation.Skeleton = StripSkeleton(sheet);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
              S_OK);
    ASSERT_EQ(NbLines(A, B), 1);
    const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
    EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::SkeletonStart);
    EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::SkeletonEnd);
    const double x = direction > 0 ? 34.0 : 6.0;
    ExpectPoint(start, {x, 0.0}, 1e-6);
    ExpectPoint(end, {x, 10.0}, 1e-6);
    EXPECT_EQ(start->Partition, direction > 0 ? sheet.edge(1) : sheet.edge(0));
    EXPECT_EQ(end->Partition, sheet.edge(3));
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SkeletonSplitLines, BetweenTwoSharedSidesTheFarEndTakenBackOntoAMeshedTopTakesTheNodeThere)
{
  // As above with the top meshed, a node every millimetre: the far end taken back to the last
  // facing pair carries the node under its point, which the split of the top needs.
  for (const int direction : {1, -1})
  {
    SCOPED_TRACE(direction);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    sheet.source.Face({sheet.source.edges[0], sheet.source.edges[1]}, {1, 1});
    sheet.source.Face({sheet.source.edges[3]}, {1});
    std::vector<Xy> inner;
    for (double x = 1.0; x < 39.5; x += 1.0)
      inner.push_back({x, 10.0});
    sheet.Mesh(3, inner);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    computation.Skeleton = StripSkeleton(sheet);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
              S_OK);
    ASSERT_EQ(NbLines(A, B), 1);
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
    const double x = direction > 0 ? 34.0 : 6.0;
    EXPECT_EQ(end->Partition, sheet.edge(3));
    ExpectPoint(end, {x, 10.0}, 1e-6);
    ASSERT_NE(end->Node, nullptr);
    EXPECT_NEAR(end->Node->GetCoordinates()[0], x, 1e-6);
    EXPECT_NEAR(end->Node->GetCoordinates()[1], 10.0, 1e-6);
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(TransitionSplitLines, TwoTransitionsAroundAShortBendGiveTwoLinesHalfASizeApart)
{
  // The bend's fillet is shorter than half a size: the line from its start runs square to the top,
  // and the one from its end, whose start falls beside the first line's, starts half a size along
  // the bottom from it instead of being refused.
  Sheet sheet(Layout::BendShape{});
  ASSERT_TRUE(sheet.support);
  sheet.source.Face({sheet.source.edges[2], sheet.source.edges[3]}, {1, 1});
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(computation.ComputeTransitionSplitLines(sheet.face(), sheet.support.get(), A, B), S_OK);
  ASSERT_EQ(NbLines(A, B), 2);
  const auto* first = static_cast<VyrQelStSplitPoint*>(A[1]);
  const auto* second = static_cast<VyrQelStSplitPoint*>(A[2]);
  for (int i = 1; i <= 2; ++i)
  {
    EXPECT_EQ(static_cast<VyrQelStSplitPoint*>(A[i])->Partition, sheet.edge(0));
    EXPECT_EQ(static_cast<VyrQelStSplitPoint*>(A[i])->SplitType, VyrQelStSplitPoint::TransitionStart);
  }
  // Beside the fillet, each far end on the part of the top that faces its start.
  EXPECT_EQ(static_cast<VyrQelStSplitPoint*>(B[1])->Partition, sheet.edge(3));
  EXPECT_EQ(static_cast<VyrQelStSplitPoint*>(B[2])->Partition, sheet.edge(2));
  const double apart = second->Abscissa - first->Abscissa;
  EXPECT_GE(apart, 0.5 * kSize - 1e-6);
  EXPECT_LE(apart, kSize);
  DeleteAll(A);
  DeleteAll(B);
}

TEST(SkeletonSplitLines, AnEndBesideARecordedEndMovesASizeFromItAndTheOtherEndFollowsSquareAcross)
{
  // Alone, the run's line would leave the corner a size back from it, at x = 38 walking forward
  // and x = 2 walking back. A recorded end a millimetre from that corner, on the bottom (in A) or on
  // the top (in B), is a neighbour of the first candidate: that end walks a size from the record
  // along its side, toward the middle of the strip, and the other end is cast square across from it.
  for (const int direction : {1, -1})
    for (const bool onTop : {false, true})
    {
      SCOPED_TRACE(::testing::Message() << direction << (onTop ? " top" : " bottom"));
      Sheet sheet;
      ASSERT_TRUE(sheet.support);
      VyrQelStMultiBlockComputation computation;
      ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
      computation.Skeleton = StripSkeleton(sheet);
      const double x = direction > 0 ? 39.0 : 1.0;
      VyrIQelStPartition* bottom = direction > 0 ? sheet.edge(1) : sheet.edge(0);
      VyrQelStSplitPoint* recorded =
          onTop ? VyrQelStSplitLineParts::NewRecord(sheet.edge(3), x, nullptr, VyrQelStSplitPoint::SkeletonEnd)
                : VyrQelStSplitLineParts::NewRecord(bottom, direction > 0 ? x - 20.0 : x, nullptr,
                                                    VyrQelStSplitPoint::SkeletonStart);
      VyrQelArrayOfPtr A;
      VyrQelArrayOfPtr B;
      A.Append(onTop ? nullptr : recorded);
      B.Append(onTop ? recorded : nullptr);
      const double abscissa = recorded->Abscissa;

      ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
                S_OK);
      ASSERT_EQ(A.Size(), 2);
      ASSERT_EQ(B.Size(), 2);
      const auto* start = static_cast<VyrQelStSplitPoint*>(A[2]);
      const auto* end = static_cast<VyrQelStSplitPoint*>(B[2]);
      ASSERT_NE(start, nullptr);
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(start->SplitType, VyrQelStSplitPoint::SkeletonStart);
      EXPECT_EQ(end->SplitType, VyrQelStSplitPoint::SkeletonEnd);
      ExpectPoint(start, {x - direction * kSize, 0.0}, 1e-3);
      ExpectPoint(end, {x - direction * kSize, 10.0}, 1e-3);
      EXPECT_EQ(start->Partition, bottom);
      EXPECT_EQ(end->Partition, sheet.edge(3));
      EXPECT_NEAR(recorded->Abscissa, abscissa, 1e-9);  // the record itself stays
      DeleteAll(A);
      DeleteAll(B);
    }
}

TEST(SkeletonSplitLines, AFreeStartsSharedFarEndBesideALineStepsBackFromItAndTheLineStaysSquare)
{
  // The top shared, the bottom free, a recorded end on the top a millimetre or so from the corner
  // where the walk ends. The improved line stands on the top's distribution 1 or 1.1 from the
  // record: its far end steps three quarters of a size back from there, toward the middle of the
  // strip, snaps to the distribution a size and a half from the record, and the start slides under
  // it: the line stays square across, clear of the record and of the corner.
  for (const auto& [direction, x, expected] : {std::tuple{1, 39.0, 36.0}, std::tuple{-1, 0.9, 4.0}})
  {
    SCOPED_TRACE(direction);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    sheet.source.Face({sheet.source.edges[3]}, {1});
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    computation.Skeleton = StripSkeleton(sheet);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    A.Append(nullptr);
    B.Append(VyrQelStSplitLineParts::NewRecord(sheet.edge(3), x, nullptr, VyrQelStSplitPoint::SkeletonEnd));
    ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
              S_OK);
    ASSERT_EQ(A.Size(), 2);
    ASSERT_EQ(B.Size(), 2);
    const auto* start = static_cast<VyrQelStSplitPoint*>(A[2]);
    const auto* end = static_cast<VyrQelStSplitPoint*>(B[2]);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Partition, sheet.edge(3));
    ExpectPoint(start, {expected, 0.0}, 1e-3);
    ExpectPoint(end, {expected, 10.0}, 1e-3);
    EXPECT_GE(std::abs(end->Point[0] - x), 0.75 * kSize);
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SkeletonSplitLines, AStartTakenBackFromABendToASizeFromItsEdgesEndTakesTheNodeThere)
{
  // The bottom kinks 45 degrees down at x = 20, past the last facing pair at x = 18: the search
  // along the bottom, meshed with a node every millimetre and shared, bends there, so the start goes
  // back to where it stood before the bend, on the node at the kink, and then a size inside its
  // edge, to x = 18. The start keeps the node at x = 18, under its point, not the one at the kink.
  Sheet sheet(Layout::KinkShape{});
  ASSERT_TRUE(sheet.support);
  sheet.source.Face({sheet.source.edges[0]}, {1});
  std::vector<Xy> inner;
  for (double x = 1.0; x < 19.5; x += 1.0)
    inner.push_back({x, 0.0});
  sheet.Mesh(0, inner);
  LineOfOneRun line;
  ASSERT_NO_FATAL_FAILURE(line.Compute(sheet, 4, 18.0));
  EXPECT_EQ(line.start->Partition, sheet.edge(0));
  EXPECT_NEAR(line.start->Abscissa, 18.0, 1e-6);
  ExpectPoint(line.start, {18.0, 0.0}, 1e-6);
  ASSERT_NE(line.start->Node, nullptr);
  EXPECT_NEAR(line.start->Node->GetCoordinates()[0], 18.0, 1e-6);
  EXPECT_NEAR(line.start->Node->GetCoordinates()[1], 0.0, 1e-6);
  ExpectPoint(line.end, {18.0, 10.0}, 1e-3);
}

TEST(SplitLines, TheSharpestInwardBendOfACurvedPartBecomesAVertexWithoutALine)
{
  // The parabola of the dip 8 deep turns by 65 degrees over two sizes at its bottom: the whole
  // computation keeps a vertex there, first in A, with no far end.
  Sheet sheet(Layout::DipShape{0.0, 8.0});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  computation.MinAngleQD4Value = 20.0;
  computation.MaxAngleQD4Value = 170.0;
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
  ASSERT_GE(A.Size(), 1);
  ASSERT_EQ(B.Size(), A.Size());
  const auto* corner = static_cast<VyrQelStSplitPoint*>(A[1]);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->SplitType, VyrQelStSplitPoint::CornerBend);
  EXPECT_EQ(corner->Partition, sheet.edge(0));
  ExpectPoint(corner, {20.0, -8.0}, 0.05);
  EXPECT_EQ(B[1], nullptr);
  DeleteAll(A);
  DeleteAll(B);
}

TEST(SplitLines, AFarEndAlongAStraightSideParallelToTheStartsNeighbourIsTheNearestOneEvenWithASkeleton)
{
  // The dip turned up into the face: its top, (20, 1.755), is the concave point of the free bottom,
  // which looks for a far end on the shared top. The top steps down by 4 at x = 26. The medial edge
  // stands so that the ray toward it from the concave point passes under the step and meets the
  // high part of the top near x = 28, too far round the step for the line to be squared onto the low
  // part. That end lies on a straight side parallel to the straight parts of the bottom beside the
  // arc: it only runs along a side, and the nearest point, straight above on the low part, replaces
  // it.
  const double top = 8.0 - 8.0 * std::cos(std::asin(5.0 / 8.0));
  Sheet sheet(Layout::DipShape{8.0, 0.0, /*turnedUp=*/true, /*step=*/4.0});
  ASSERT_TRUE(sheet.support);
  sheet.source.Face({sheet.source.edges[2], sheet.source.edges[3], sheet.source.edges[4]}, {1, 1, 1});
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  // A short medial edge square to the direction from the concave point to (24, 11), centred there.
  const VyrMathVector toward = VyrMathPoint(24.0, 11.0, 0.0) - VyrMathPoint(20.0, top, 0.0);
  const double across[2] = {-toward.GetY() / toward.Norm(), toward.GetX() / toward.Norm()};
  auto* skeleton = new VyrQelMedialSkeleton();
  VyrQelMedialSkeleton::Edge edge;
  for (int k = -3; k <= 3; ++k)
    edge.coordinates.insert(edge.coordinates.end(), {24.0 + k * across[0], 11.0 + k * across[1], 0.0});
  skeleton->AddEdge(edge);
  computation.Skeleton = skeleton;

  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
  const VyrQelStSplitPoint* end = nullptr;
  for (int i = 1; i <= A.Size(); ++i)
  {
    const auto* start = static_cast<VyrQelStSplitPoint*>(A[i]);
    if (start && B[i] && start->SplitType == VyrQelStSplitPoint::Concave)
    {
      ExpectPoint(start, {20.0, top}, 0.05);
      end = static_cast<VyrQelStSplitPoint*>(B[i]);
    }
  }
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->Partition, sheet.edge(4));
  ExpectPoint(end, {20.0, 16.0}, 0.05);
  DeleteAll(A);
  DeleteAll(B);
}

TEST(SplitLines, ABeadBorderOnAHoleWhosePerpendicularMeetsNothingOfItsLoopGivesNoLine)
{
  // A bead over the three sides of a triangular hole: where its first two sides meet, at the apex
  // (20, 7.196), the face turns by 300 degrees, and a bead-border point starts a line. Without a
  // skeleton it runs to the nearest point of the free outer loop, the top straight above. With the
  // strip's medial axis the line would leave square to the border, but the perpendicular from the
  // apex, cast over the hole's own loop, meets nothing: the point gives no line, though the
  // skeleton found a far end for it.
  Sheet sheet(Layout::TriangleHoleShape{});
  ASSERT_TRUE(sheet.support);
  VyrIQelStSpec* spec = BeadOver(sheet, {5, 6, 7});
  ASSERT_NE(spec, nullptr);
  StandOnThePlate(sheet);
  const Xy apex{20.0, 2.0 + 3.0 * std::sqrt(3.0)};
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr R;
  ASSERT_EQ(computation.ComputeBeadBorderSplitPoints(sheet.face(), sheet.support.get(), R), S_OK);
  ASSERT_EQ(R.Size(), 1);
  const auto* border = static_cast<VyrQelStSplitPoint*>(R[1]);
  EXPECT_EQ(border->SplitType, VyrQelStSplitPoint::BeadBorder);
  EXPECT_EQ(border->Partition, sheet.edge(6));
  ExpectPoint(border, apex, 1e-6);
  DeleteAll(R);

  for (const bool withSkeleton : {false, true})
  {
    SCOPED_TRACE(withSkeleton ? "medial axis" : "no skeleton");
    if (withSkeleton)
    {
      ASSERT_EQ(computation.ComputeMedialAxis(sheet.face()), S_OK);
    }
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
    std::vector<const VyrQelStSplitPoint*> ends;
    for (int i = 1; i <= A.Size(); ++i)
    {
      const auto* start = static_cast<VyrQelStSplitPoint*>(A[i]);
      if (start && start->SplitType == VyrQelStSplitPoint::BeadBorder)
      {
        ExpectPoint(start, apex, 1e-6);
        ends.push_back(static_cast<VyrQelStSplitPoint*>(B[i]));
      }
    }
    if (withSkeleton)
      EXPECT_TRUE(ends.empty());
    else
    {
      ASSERT_EQ(ends.size(), 1u);
      EXPECT_EQ(ends[0]->Partition, sheet.edge(3));
      ExpectPoint(ends[0], {apex[0], 10.0}, 1e-3);
    }
    DeleteAll(A);
    DeleteAll(B);
  }
  spec->Release();
}

TEST(SplitLines, ALineEndingBesideASharpCornerIsRefused)
{
  // The arch's top, about (20, 8), finds its far end straight above on the shared top at y = 20,
  // whose right end turns up by 90 degrees to a higher part. With that corner about 4 along the top
  // from the far end the line stands; at 1.3, within 0.9 of a size, the line is refused.
  for (const double stepAt : {23.0, 20.5})
  {
    SCOPED_TRACE(stepAt);
    Sheet sheet(Layout::ArchShape{stepAt});
    ASSERT_TRUE(sheet.support);
    sheet.source.Face({sheet.source.edges[4]}, {1});
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    ASSERT_EQ(computation.ComputeSplitLinePoints(sheet.face(), A, B), S_OK);
    if (stepAt < 21.0)
      EXPECT_EQ(NbLines(A, B), 0);
    else
    {
      ASSERT_EQ(NbLines(A, B), 1);
      EXPECT_EQ(static_cast<VyrQelStSplitPoint*>(A[1])->SplitType, VyrQelStSplitPoint::Concave);
      const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
      EXPECT_EQ(end->Partition, sheet.edge(4));
      EXPECT_NEAR(end->Point[0], 20.0, 1.0);
      EXPECT_NEAR(end->Point[1], 20.0, 1e-6);
      EXPECT_GT(stepAt - end->Point[0], 0.9 * kSize);
    }
    DeleteAll(A);
    DeleteAll(B);
  }
}

TEST(SkeletonSplitLines, BadArgumentsAndAnEmptySkeletonAreRefusedAndLeaveTheArraysAlone)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  computation.Skeleton = StripSkeleton(sheet);
  const struct
  {
    const char* name;
    VyrIQelStPartition* face;
    VyrQelTessSupport* support;
  } cases[] = {
      {"no face", nullptr, sheet.support.get()},
      {"an edge for the face", sheet.edge(0), sheet.support.get()},
      {"no support", sheet.face(), nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    EXPECT_EQ(computation.ComputeSkeletonSplitLines(c.face, c.support, 1, A, B), E_INVALIDARG);
    EXPECT_EQ(A.Size() + B.Size(), 0);
  }
  computation.Skeleton->Release();
  computation.Skeleton = new VyrQelMedialSkeleton();
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  EXPECT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), 1, A, B), E_FAIL);
  EXPECT_EQ(A.Size() + B.Size(), 0);
}

TEST(SkeletonSplitLines, PlacingAnEndTakesTheCandidateOfTheSenseOntoTheNearestNodeOfTheDistribution)
{
  // The bottom's first edge is 20 long: at size 2 its distribution has a node every 2 millimetres.
  // The end goes to the node nearest its candidate, backward for sense 1 and forward otherwise, and
  // stays there; within half a size of the corner it goes onto the corner vertex. A candidate on a
  // node keeps its abscissa and its node.
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelStListOfPartitions loop = Bounding(sheet);
  ASSERT_EQ(loop[0], sheet.edge(0));
  VyrQelStNode* const node = sheet.Mesh(2, {}).front();  // the node of the corner at (40, 0)
  ASSERT_NE(node, nullptr);
  const struct
  {
    int sense;
    double backward;
    double forward;
    VyrQelStNode* node;
    double expected;
  } cases[] = {
      {1, 7.3, 12.6, nullptr, 8.0}, {-1, 7.3, 12.6, nullptr, 12.0}, {1, 0.9, 12.6, nullptr, 0.0},
      {-1, 7.3, 17.4, nullptr, 18.0}, {1, 7.3, 12.6, node, 7.3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.sense << ": " << c.backward << ", " << c.forward);
    double abscissa = -1.0;
    int position = -1;
    VyrQelStNode* placedNode = nullptr;
    VyrIQelStPartition* edge = nullptr;
    ASSERT_EQ(computation.PlaceSplitEnd(abscissa, position, placedNode, edge, c.backward, 0,
                                        c.sense == 1 ? c.node : nullptr, c.forward, 0,
                                        c.sense == 1 ? nullptr : c.node, &loop, sheet.face(),
                                        sheet.support.get(), c.sense),
              S_OK);
    EXPECT_NEAR(abscissa, c.expected, 1e-9);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(placedNode, c.node);
    EXPECT_EQ(edge, sheet.edge(0));
  }

  // Refused: no face, no loop, a negative position or abscissa.
  double abscissa = -1.0;
  int position = -1;
  VyrQelStNode* placedNode = nullptr;
  VyrIQelStPartition* edge = nullptr;
  for (const auto& [face, list, backPosition, forwardAbscissa] :
       {std::tuple{static_cast<VyrIQelStPartition*>(nullptr), &loop, 0, 1.0},
        std::tuple{sheet.face(), static_cast<VyrQelStListOfPartitions*>(nullptr), 0, 1.0},
        std::tuple{sheet.face(), &loop, -1, 1.0}, std::tuple{sheet.face(), &loop, 0, -1.0}})
  {
    EXPECT_EQ(computation.PlaceSplitEnd(abscissa, position, placedNode, edge, 1.0, backPosition, nullptr,
                                        forwardAbscissa, 0, nullptr, list, face, sheet.support.get(), 1),
              E_INVALIDARG);
    EXPECT_EQ(edge, nullptr);
  }
}

TEST(SkeletonSplitLines, MedialPointsFacingAnEdgeOffTheFaceArePassedOver)
{
  // The points in the middle of the strip name an edge of another face for the bottom: they are
  // passed over, and the run goes on to give the same line square across near each end.
  for (const int direction : {1, -1})
  {
    SCOPED_TRACE(direction);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    double at[2] = {0.0, 0.0};
    for (const bool off : {false, true})
    {
      if (computation.Skeleton)
        computation.Skeleton->Release();
      computation.Skeleton = StripSkeleton(sheet, 1.0, 0.0, off ? sheet.source.edges[0] : nullptr);
      VyrQelArrayOfPtr A;
      VyrQelArrayOfPtr B;
      ASSERT_EQ(computation.ComputeSkeletonSplitLines(sheet.face(), sheet.support.get(), direction, A, B),
                S_OK);
      ASSERT_EQ(NbLines(A, B), 1);
      const auto* start = static_cast<VyrQelStSplitPoint*>(A[1]);
      const auto* end = static_cast<VyrQelStSplitPoint*>(B[1]);
      EXPECT_NEAR(start->Point[1], 0.0, 1e-6);
      EXPECT_NEAR(end->Point[1], 10.0, 1e-6);
      EXPECT_NEAR(start->Point[0], end->Point[0], 1e-3);
      at[off ? 1 : 0] = start->Point[0];
      DeleteAll(A);
      DeleteAll(B);
    }
    EXPECT_NEAR(at[1], at[0], 1e-9);
    EXPECT_GT(direction * (at[1] - 20.0), 10.0);
  }
}
