/*
 * Runs the geometric operators on small bodies whose answers can be worked out by hand, and
 * compares distances, radii, lengths, point counts and positions with those numbers. Most tests
 * follow one path: build a body, take a curve, surface or face from it, create an operator with
 * the body's factory, set the limits, run it, then read the results. The curves and surfaces are
 * borrowed from the body, so its handle stays in scope while an operator uses them. One test
 * stands apart and checks that the current software configuration is swapped and restored by
 * scope.
 */
#include "VyrCellTessellator.h"
#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrFaceCurvatureAnalyzer.h"
#include "VyrIPvqDistancePointBody.h"
#include "VyrMathPoint.h"
#include "VyrPvqBodyAnalyzer.h"
#include "VyrPvqDistanceMinCrvCrv.h"
#include "VyrPvqDistanceMinPtCrv.h"
#include "VyrPvqDistanceMinPtSur.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSurface.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"
#include "VyrWdnIntersection.h"
#include "VyrWdnMassProperties1D.h"
#include "WdnTkCompatCtx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace
{
// Gives the first edge whose curve is a circle, or null when the body has none. The edge is a
// plain pointer that callers do not release; they keep the body's handle alive instead.
VyrEdge* ArcOf(VyrBody& wire)
{
  for (int e = 1; e <= wire.GetNumberOfCells(1); ++e)
    if (static_cast<VyrEdge*>(wire.GetCell(1, e))->GetCurve()->IsATypeOf("VyrCircle"))
      return static_cast<VyrEdge*>(wire.GetCell(1, e));
  return nullptr;
}
}  // namespace

TEST(Distance, PointToCurveSurfaceAndCurveToCurve)
{
  VyrBody_var wire = VyrTestBodies::Wire();
  VyrEdge* arc = ArcOf(*wire);
  ASSERT_NE(arc, nullptr);
  // The arc's centre is (50, 20, 0), radius 20; a point beyond its middle lies 10 off it. Its
  // parameter is an angle, though not necessarily from -π/2.
  VyrCrvLimits limits;
  arc->GetLimits(limits);
  // The arc is a quarter turn, so its length is 20 × π/2 = 10π, a number the length and
  // tessellation tests use again.
  EXPECT_NEAR(limits.GetHighParam() - limits.GetLowParam(), 0.5 * std::numbers::pi, 1e-12);
  const double middle = 0.5 * (limits.GetLowParam() + limits.GetHighParam());
  // The point lies on the ray from the centre through the arc's middle, at radius 30, so the
  // distance is 30 − 20 = 10 whatever angle the parameter starts from.
  const VyrMathPoint outside(50 + 30 * std::cos(middle), 20 + 30 * std::sin(middle), 0);
  std::unique_ptr<VyrPvqDistanceMinPtCrv> toArc(
      VyrPvqCreateDistanceMin(wire->GetFactory(), nullptr, outside, arc->GetCurve()));
  ASSERT_TRUE(toArc);
  toArc->SetLimits(limits);
  EXPECT_EQ(toArc->Run(), 0);
  ASSERT_TRUE(toArc->IsFound());
  EXPECT_NEAR(toArc->GetDistance(), 10.0, 1e-9);
  VyrCrvParam at;
  toArc->GetParam(at);
  EXPECT_NEAR(at.GetParam(), middle, 1e-9);
  // Off the arc's span the nearest point is its nearer end, (70, 20, 0).
  const VyrMathPoint past(50, 50, 0);
  std::unique_ptr<VyrPvqDistanceMinPtCrv> toEnd(
      VyrPvqCreateDistanceMin(wire->GetFactory(), nullptr, past, arc->GetCurve()));
  // The limits decide this answer: the full circle passes through (50, 40), only 10 away, but that
  // point is not on the arc, so the distance is √(20² + 30²) ≈ 36.06.
  toEnd->SetLimits(limits);
  toEnd->Run();
  EXPECT_NEAR(toEnd->GetDistance(), std::hypot(20.0, 30.0), 1e-9);

  VyrBody_var sphere = VyrTestBodies::Sphere();
  const VyrSurface* surface = static_cast<VyrFace*>(sphere->GetCell(2, 1))->GetSurface();
  std::unique_ptr<VyrPvqDistanceMinPtSur> toSphere(
      VyrPvqCreateDistanceMin(sphere->GetFactory(), nullptr, VyrMathPoint(0, 0, 25), surface));
  ASSERT_TRUE(toSphere);
  EXPECT_EQ(toSphere->Run(), 0);
  // The sphere has radius 10 about the origin, so a point 25 up the z axis is 25 − 10 = 15 from
  // it.
  EXPECT_NEAR(toSphere->GetDistance(), 15.0, 1e-7);

  // Two parallel edges of the box, 10 apart; two edges of one corner, 0 apart.
  VyrBody_var box = VyrTestBodies::Box();
  int parallel = 0, meeting = 0;
  auto* first = static_cast<VyrEdge*>(box->GetCell(1, 1));
  // Edge 1 is measured against the other eleven, which the two counters must split as 4 + 7.
  for (int e = 2; e <= box->GetNumberOfCells(1); ++e)
  {
    auto* other = static_cast<VyrEdge*>(box->GetCell(1, e));
    std::unique_ptr<VyrPvqDistanceMinCrvCrv> between(
        VyrPvqCreateDistanceMin(box->GetFactory(), nullptr, first->GetCurve(), other->GetCurve()));
    VyrCrvLimits l1, l2;
    first->GetLimits(l1);
    other->GetLimits(l2);
    between->SetLimits(l1, l2);
    ASSERT_EQ(between->Run(), 0);
    meeting += std::abs(between->GetDistance()) < 1e-9;
    // This counts every edge at a positive distance: the three truly parallel to the first and the
    // four skew to it.
    parallel += between->GetDistance() > 1e-9;
  }
  EXPECT_EQ(meeting, 4);  // an edge meets four others at its two ends
  EXPECT_EQ(parallel, 7);
  // Geometries of two bodies are not measured together.
  EXPECT_EQ(VyrPvqCreateDistanceMin(box->GetFactory(), nullptr, first->GetCurve(), arc->GetCurve()), nullptr);
}

TEST(Distance, PointToCellsGivesTheCellAndTheParameter)
{
  VyrBody_var plate = VyrTestBodies::Plate();  // [0, 100] × [0, 50]
  VyrListPtrVyrCell cells;
  plate->GetAllCells(cells, 1);
  VyrIPvqDistancePointBody* made = nullptr;
  ASSERT_EQ(VyrQelWdnServices::InitDistancePointBodyOperator(cells, nullptr, 1e20, made), S_OK);
  // The operator comes back through a raw pointer that the test must delete; the calls below go on
  // using that pointer while this owner holds it.
  std::unique_ptr<VyrIPvqDistancePointBody> distance(made);
  double closest[3], length = 0.0, parameter = 0.0;
  VyrCell* cell = nullptr;
  bool onCurve = false;
  // The nearest point is (30, 0, 0) on the edge y = 0, at √(4² + 3²) = 5.
  const double nearBottom[3] = {30, -4, 3};
  ASSERT_EQ(VyrQelWdnServices::RunDistancePointBodyOperator(made, nearBottom, closest, length, cell,
                                                            parameter, onCurve),
            S_OK);
  EXPECT_NEAR(length, 5.0, 1e-9);
  EXPECT_NEAR(closest[0], 30.0, 1e-9);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetDimension(), 1);
  EXPECT_TRUE(onCurve);
  double onEdge[3];
  // Evaluating the returned edge at the returned parameter must lead back to the closest point,
  // which shows that cell and parameter belong together.
  static_cast<VyrEdge*>(cell)->GetCurve()->Eval(VyrCrvParam(parameter, nullptr), VyrCrvEvalCommand::EvalPoint,
                                                onEdge);
  EXPECT_NEAR(onEdge[0], 30.0, 1e-9);
  const double pastCorner[3] = {104, 53, 0};
  ASSERT_EQ(VyrQelWdnServices::RunDistancePointBodyOperator(made, pastCorner, closest, length, cell,
                                                            parameter, onCurve),
            S_OK);
  EXPECT_NEAR(length, 5.0, 1e-9);
  // Past the corner (100, 50) the nearest cell is a vertex, dimension 0, although only edges were
  // handed in; the offset (4, 3) again gives 5.
  EXPECT_EQ(cell->GetDimension(), 0);

  VyrIPvqDistancePointBody* none = nullptr;
  EXPECT_EQ(VyrQelWdnServices::InitDistancePointBodyOperator(VyrListPtrVyrCell(), nullptr, 1e20, none),
            E_FAIL);
  // The second argument caps the search distance: with 1.0 the point 5 away finds nothing and the
  // run fails, where 1e20 above in effect sets no cap.
  std::unique_ptr<VyrIPvqDistancePointBody> near(new VyrIPvqDistancePointBody(cells, 1.0));
  EXPECT_EQ(VyrQelWdnServices::RunDistancePointBodyOperator(near.get(), nearBottom, closest, length, cell,
                                                            parameter, onCurve),
            E_FAIL);
}

TEST(Measures, GenusCurvatureRadiiAndArcLength)
{
  for (auto build : {VyrTestBodies::Box, VyrTestBodies::Sphere})
  {
    VyrBody_var body = build();
    std::unique_ptr<VyrPvqBodyAnalyzer> analyzer(
        VyrPvqCreateBodyAnalyzer(body->GetFactory(), nullptr, {body.Get()}));
    int genus = -1, shells = 0;
    EXPECT_EQ(analyzer->ComputeGenus(1, genus, &shells), 0);
    EXPECT_EQ(genus, 0);
    EXPECT_EQ(shells, 1);
  }
  VyrBody_var plate = VyrTestBodies::PlateWithHole();
  int genus = -1;
  // The return code tells the cases apart: 0 for the solids above, 1 for a sheet.
  EXPECT_EQ(VyrPvqBodyAnalyzer({plate.Get()}).ComputeGenus(1, genus), 1) << "a sheet has no volume";

  struct Case
  {
    VyrBody_var (*build)();
    double radius1, radius2;
  };
  // A flat direction is expected to report kVyrFlatRadius, so the tube has one such radius and the
  // plate two. The tolerance below is relative because these radii differ widely in size.
  for (const Case& c : {Case{VyrTestBodies::Sphere, 10, 10}, Case{VyrTestBodies::Tube, 10, kVyrFlatRadius},
                        Case{VyrTestBodies::Plate, kVyrFlatRadius, kVyrFlatRadius}})
  {
    VyrBody_var body = c.build();
    auto* face = static_cast<VyrFace*>(body->GetCell(2, 1));
    std::unique_ptr<VyrFaceCurvatureAnalyzer> analyzer(
        VyrPvqCreateFaceCurvatureAnalyzer(body->GetFactory(), nullptr, face));
    VyrSurLimits limits;
    face->GetLimits(limits);
    VyrSurParam middle;
    limits.GetMiddle(middle);
    double r1 = 0.0, r2 = 0.0;
    ASSERT_EQ(analyzer->GetPrincipalRadii(middle, r1, r2), S_OK);
    EXPECT_NEAR(r1, c.radius1, 1e-6 * c.radius1);
    EXPECT_NEAR(r2, c.radius2, 1e-6 * c.radius2);
  }

  VyrBody_var wire = VyrTestBodies::Wire();
  VyrEdge* arc = ArcOf(*wire);
  // This operator is given back with Release, so the owner needs its own deleter in place of the
  // default delete.
  std::unique_ptr<VyrWdnMassProperties1D, void (*)(VyrWdnMassProperties1D*)> lengths(
      VyrWdnDynCreateMassProperties1D(arc->GetCurve(), nullptr),
      [](VyrWdnMassProperties1D* p) { p->Release(); });
  VyrCrvLimits limits;
  arc->GetLimits(limits);
  EXPECT_NEAR(lengths->GetLength(limits.GetLow(), limits.GetHigh()), 10.0 * std::numbers::pi, 1e-9);
  // Length is signed: swapping the two limits flips the sign.
  EXPECT_NEAR(lengths->GetLength(limits.GetHigh(), limits.GetLow()), -10.0 * std::numbers::pi, 1e-9);
  VyrCrvParam at;
  lengths->GetParamAtLength(limits.GetLow(), 5.0 * std::numbers::pi, at);
  // Half the length, 5π, on radius 20 turns the parameter by 5π / 20 = π/4 from the low end.
  EXPECT_NEAR(at.GetParam(), limits.GetLowParam() + 0.25 * std::numbers::pi, 1e-9);
}

TEST(CellTessellator, CutsEdgesFromStartToEndWithinTheSag)
{
  VyrBody_var wire = VyrTestBodies::Wire();
  auto* line = static_cast<VyrEdge*>(wire->GetCell(1, 1));
  auto* second = static_cast<VyrEdge*>(wire->GetCell(1, 2));
  VyrCellTessellator tessellator(line, 0.01, std::numbers::pi / 4);
  tessellator.AddEdge(second);
  int count = 0;
  const double* points = nullptr;
  // Before Run there are no points to hand out, even for an edge already added.
  EXPECT_FALSE(tessellator.GetEdge(line, count, points));
  ASSERT_EQ(tessellator.Run(), S_OK);
  for (VyrEdge* edge : {line, second})
  {
    ASSERT_TRUE(tessellator.GetEdge(edge, count, points));
    ASSERT_GE(count, 2);
    double start[3], end[3];
    edge->GetVertex(0)->GetPoint(start);
    edge->GetVertex(1)->GetPoint(end);
    for (int i = 0; i < 3; ++i)
    {
      // The ends are compared exactly, not within a tolerance: edges that share a vertex then meet
      // without a gap. Points are packed as x, y, z, so the last one starts at 3 × (count − 1).
      EXPECT_EQ(points[i], start[i]);
      EXPECT_EQ(points[3 * (count - 1) + i], end[i]);
    }
  }
  // The arc of radius 20 cut to a sag of 0.01: segments of at most 2 √(2 × 20 × 0.01) ≈ 1.26.
  ASSERT_TRUE(tessellator.GetEdge(ArcOf(*wire), count, points));
  // 10π / 1.27 ≈ 24.7 rounds up to 25 segments, hence at least 26 points. Rounding the longest
  // chord up to 1.27 keeps this a true lower bound.
  EXPECT_GE(count, static_cast<int>(std::ceil(10.0 * std::numbers::pi / 1.27)) + 1);
}

TEST(CompatibilityContext, RunsUnderItsConfigurationAndRestoresTheCurrentOne)
{
  VyrSoftwareConfiguration_var before;
  before.Attach(VyrQelWdnServices::GetSoftwareConfiguration());
  VyrSoftwareConfiguration_var stored;
  stored.Attach(new VyrSoftwareConfiguration());
  stored->Update("Update");
  stored->Update("Level 2");
  {
    // The context lasts only for this block; leaving it brings the former configuration back, so
    // the block must close before the current one is read again.
    const WdnTkCompatCtx context(stored.Get());
    VyrSoftwareConfiguration_var inside;
    inside.Attach(VyrQelWdnServices::GetSoftwareConfiguration());
    EXPECT_EQ(inside.Get(), stored.Get());
  }
  VyrSoftwareConfiguration_var after;
  after.Attach(VyrQelWdnServices::GetSoftwareConfiguration());
  EXPECT_EQ(after.Get(), before.Get());

  // A configuration streams to bytes and back.
  const std::vector<char> bytes = stored->Stream();
  VyrSoftwareConfiguration_var read;
  read.Attach(new VyrSoftwareConfiguration(bytes.data(), bytes.size()));
  // The configuration read back is a new object, so equality here means equal content, not the
  // same address.
  EXPECT_TRUE(read->IsEqual(stored.Get()));
  EXPECT_EQ(read->GetLevel(), 2);
  EXPECT_FALSE(read->IsEqual(before.Get()));
}

TEST(Intersection, LinesOfTheBoxCrossItsEndFacesOnce)
{
  // Box [0, 10] × [0, 20] × [0, 30]: each of the four edges along x crosses the planes x = 0 and
  // x = 10 once, at a corner, lies on two other faces, which counts one curve each, and misses the
  // last two.
  VyrBody_var box = VyrTestBodies::Box();
  int points = 0, alongX = 0, curves = 0;
  for (int e = 1; e <= box->GetNumberOfCells(1); ++e)
  {
    auto* edge = static_cast<VyrEdge*>(box->GetCell(1, e));
    double start[3], end[3];
    edge->GetVertex(0)->GetPoint(start);
    edge->GetVertex(1)->GetPoint(end);
    // Edges along y or z have no extent in x and are skipped; those along x span 10. Taking the
    // absolute value accepts either direction of the edge.
    if (std::abs(end[0] - start[0]) < 1.0)
      continue;
    ++alongX;
    for (int f = 1; f <= box->GetNumberOfCells(2); ++f)
    {
      const VyrSurface* surface = static_cast<VyrFace*>(box->GetCell(2, f))->GetSurface();
      std::unique_ptr<VyrWdnIntersection, void (*)(VyrWdnIntersection*)> crossing(
          VyrWdnCreateIntersection(box->GetFactory(), nullptr, edge->GetCurve(), surface),
          [](VyrWdnIntersection* p) { p->Release(); });
      ASSERT_TRUE(crossing);
      VyrCrvLimits limits;
      edge->GetLimits(limits);
      crossing->SetLimits(limits);
      ASSERT_EQ(crossing->Run(), 0);
      curves += crossing->GetNumberOfCurves();
      // The iteration is rewound first, and NextPoint must succeed before each read of the
      // parameters.
      crossing->BeginningPoint();
      while (crossing->NextPoint())
      {
        ++points;
        VyrCrvParam t;
        VyrSurParam uv;
        crossing->GetParams(t, uv);
        double onCurve[3], onSurface[3];
        edge->GetCurve()->Eval(t, VyrCrvEvalCommand::EvalPoint, onCurve);
        surface->EvalPoint(uv, onSurface);
        EXPECT_TRUE(std::abs(onCurve[0]) < 1e-9 || std::abs(onCurve[0] - 10.0) < 1e-9);
        // The curve parameter and the surface parameters describe one crossing, so both must
        // evaluate to the same point.
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(onCurve[i], onSurface[i], 1e-9);
      }
    }
  }
  EXPECT_EQ(alongX, 4);
  // Four edges against six faces make 24 pairs: 4 × 2 give a point, 4 × 2 a curve and the
  // remaining 8 nothing.
  EXPECT_EQ(points, 8);
  EXPECT_EQ(curves, 8);

  VyrBody_var wire = VyrTestBodies::Wire();
  EXPECT_EQ(VyrWdnCreateIntersection(nullptr, nullptr, ArcOf(*wire)->GetCurve(),
                                     static_cast<VyrFace*>(box->GetCell(2, 1))->GetSurface()),
            nullptr)
      << "geometries of two bodies";
}

TEST(TopologicalOperator, TellsInsideOutsideAndBoundaryOfAFace)
{
  VyrBody_var plate = VyrTestBodies::PlateWithHole();  // 100 × 60, hole of radius 10 at (50, 30)
  auto* face = static_cast<VyrFace*>(plate->GetCell(2, 1));
  std::unique_ptr<VyrPvqTopologicalOperator> topology(
      VyrPvqCreateTopologicalOperator(plate->GetFactory(), nullptr, plate.Get()));
  struct Case
  {
    double x, y;
    VyrTopPosition expected;
  };
  // (50, 30) is the hole's centre and so outside the face; (60, 30) lies on the hole's rim, 50 +
  // 10, and (100, 30) on the outer edge. Both kinds of boundary must be recognised.
  for (const Case& c : {Case{10, 10, VyrTopPositionInside}, Case{50, 30, VyrTopPositionOutside},
                        Case{120, 30, VyrTopPositionOutside}, Case{100, 30, VyrTopPositionOnBoundary},
                        Case{60, 30, VyrTopPositionOnBoundary}})
  {
    const double xyz[3] = {c.x, c.y, 0.0};
    VyrSurParam parameter;
    // Positions are asked for in surface parameters, so each point is first converted through the
    // face's surface.
    face->GetSurface()->GetParam(xyz, parameter);
    EXPECT_EQ(topology->GetPosition(face, parameter), c.expected) << c.x << " " << c.y;
  }
  // A null face is answered as outside.
  EXPECT_EQ(topology->GetPosition(nullptr, VyrSurParam()), VyrTopPositionOutside);
}
