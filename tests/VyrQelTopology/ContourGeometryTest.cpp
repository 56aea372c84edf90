// The geometry of contours: the mean plane of a face contour, whether a hole contour and the faces
// around it stay plane when it is pushed into them (a hole through a flat plate, a hole drilled
// into a block), the length of a contour moved inwards, the angles along a contour and the choice of
// the use before another at a vertex where a contour passes several times.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{
constexpr double kTolerance = 1e-3;  // of the model scale

// The contour of face whose every edge lies on the circle of radius round (x, y) in the plane
// z = height, or null.
VyrQelTopFaceContour* CircleContour(VyrQelTopFace* face, double x, double y, double height, double radius)
{
  for (VyrQelTopologicalObject* object = face->GetFirstContour(); object; object = object->GetNext())
  {
    auto* contour = static_cast<VyrQelTopFaceContour*>(object);
    bool onCircle = contour->GetNumberOfComponents() > 0;
    for (int i = 0; onCircle && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      contour->GetComponentAt(i)->GetCurrentVertices(start, end);
      double xyz[3];
      start->GetCurrentCoor(xyz);
      onCircle = std::fabs(std::hypot(xyz[0] - x, xyz[1] - y) - radius) < 1e-3 && std::fabs(xyz[2] - height) < 1e-3;
    }
    if (onCircle)
      return contour;
  }
  return nullptr;
}

// The first face of the manager with a contour on that circle, and the contour.
VyrQelTopFaceContour* FindCircle(VyrQelTopManager& manager, double x, double y, double height, double radius,
                                 bool holeFace)
{
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
  {
    const bool madeForHole = face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
                             face->HasStatus(VyrQelTopFaceStatus::CreatedInHole);
    if (madeForHole != holeFace)
      continue;
    if (VyrQelTopFaceContour* contour = CircleContour(face, x, y, height, radius))
      return contour;
  }
  return nullptr;
}

// The outer contour of the built topology's first domain; a fatal failure where the build, the
// domain or the contour is missing.
void FirstContour(VyrTestBuiltTopology& built, const VyrQelTopDomainContour*& contour)
{
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomain* domain = built.Manager().GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  contour = domain->GetDomainContour(0);
  ASSERT_NE(contour, nullptr);
}
}  // namespace

// The hole's own face sits in the flat plate: its contour is plane, and pushed 4 into the plate it
// stays on the plane z = 0, with 6 samples or more.
TEST(ContourGeometry, AHoleThroughAFlatPlateIsPlaneAndStaysPlaneWhenPushedIntoThePlate)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0), 0.0, nullptr, true);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopFaceContour* hole = FindCircle(manager, 50.0, 30.0, 0.0, 10.0, true);
  ASSERT_NE(hole, nullptr);

  for (const double offset : {0.0, 4.0})
  {
    SCOPED_TRACE(offset);
    VyrMathPlane plane;
    double deviation = -1.0;
    ASSERT_EQ(hole->GetMeanPlane(3, offset, kTolerance, plane, deviation), S_OK);
    EXPECT_LT(deviation, 1e-6);
    EXPECT_NEAR(std::fabs(plane.GetNormal().Normalized().Data()[2]), 1.0, 1e-9);
    EXPECT_NEAR(plane.DistanceTo(VyrMathPoint(0.0, 0.0, 0.0)), 0.0, 1e-6);
    double distance = -1.0;
    EXPECT_EQ(hole->IsHoleOnPlaneSupportAfterOffset(3, offset, kTolerance, distance), 0);
    EXPECT_LT(distance, 1e-6);
  }

  // Invalid requests change nothing and measure nothing.
  VyrMathPlane plane;
  double deviation = 0.0;
  EXPECT_EQ(hole->GetMeanPlane(-1, 0.0, kTolerance, plane, deviation), E_FAIL);
  EXPECT_EQ(deviation, std::numeric_limits<double>::max());
  double distance = 0.0;
  EXPECT_EQ(hole->IsHoleOnPlaneSupportAfterOffset(3, -1.0, kTolerance, distance), -1);
  EXPECT_EQ(distance, std::numeric_limits<double>::max());
}

// The plate's outer boundary has nothing across its edges: it is plane as it stands, but cannot be
// pushed anywhere.
TEST(ContourGeometry, AContourWithoutAFaceAcrossItsEdgesCannotBePushed)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 0.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopFace* face = plate.Manager().GetFirstFace();
  ASSERT_NE(face, nullptr);
  VyrQelTopFaceContour* outer = face->GetFirstContour();
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->GetComponentAt(0)->GetEdge()->GetNumberOfEdgeUse(), 1);

  VyrMathPlane plane;
  double deviation = -1.0;
  EXPECT_EQ(outer->GetMeanPlane(6, 0.0, kTolerance, plane, deviation), S_OK);
  EXPECT_LT(deviation, 1e-6);
  EXPECT_EQ(outer->GetMeanPlane(6, 2.0, kTolerance, plane, deviation), E_FAIL);
  double distance = -1.0;
  EXPECT_EQ(outer->IsHoleOnPlaneSupportAfterOffset(6, 0.0, kTolerance, distance), 0);
  EXPECT_EQ(outer->IsHoleOnPlaneSupportAfterOffset(6, 2.0, kTolerance, distance), -1);
}

// The mouth of a hole drilled into a block's top face is a plane circle, but pushed into the faces
// across it, it runs down the hole's wall: every sample leaves the plane by the offset.
TEST(ContourGeometry, TheMouthOfADrilledHoleIsPlaneButTheWallAroundItIsNot)
{
  VyrBodyBuilder::Hole drilled;
  drilled.x = 30.0;
  drilled.y = 20.0;
  drilled.diameter = 16.0;
  VyrTestBuiltTopology block(VyrBodyBuilder::DrilledBlock(60.0, 40.0, 20.0, {drilled}), 0.0);
  ASSERT_EQ(block.built, S_OK);
  VyrQelTopFaceContour* mouth = FindCircle(block.Manager(), 30.0, 20.0, 20.0, 8.0, false);
  ASSERT_NE(mouth, nullptr);
  ASSERT_EQ(mouth->GetComponentAt(0)->GetEdge()->GetNumberOfEdgeUse(), 2);

  double distance = -1.0;
  EXPECT_EQ(mouth->IsHoleOnPlaneSupportAfterOffset(8, 0.0, kTolerance, distance), 0);
  EXPECT_LT(distance, 1e-6);
  EXPECT_EQ(mouth->IsHoleOnPlaneSupportAfterOffset(8, 3.0, kTolerance, distance), 2);
  EXPECT_NEAR(distance, 3.0, 0.05);

  // Pushed down the wall, the circle's samples make a plane 3 below the top.
  VyrMathPlane plane;
  double deviation = -1.0;
  ASSERT_EQ(mouth->GetMeanPlane(8, 3.0, kTolerance, plane, deviation), S_OK);
  EXPECT_LT(deviation, 0.05);
  EXPECT_NEAR(plane.DistanceTo(VyrMathPoint(0.0, 0.0, 17.0)), 0.0, 0.05);
}

// The 60 by 30 rectangle's contour moved inwards: on its own sides at offset 0; at offset 2 the side
// points lie 2 inside and each corner moves 2 along its bisector, to (1.414, 1.414) from the corner.
TEST(ContourGeometry, TheOffsetLengthOfARectangleRunsInsideItsSidesAndAlongTheCornersBisectors)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  const VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NO_FATAL_FAILURE(FirstContour(rectangle, contour));
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);

  EXPECT_NEAR(contour->GetOffsetLength(0.0, 3), 180.0, 1e-3);
  // Three points a side at a quarter, half and three quarters of it, then the corner.
  const double c = 2.0 / std::sqrt(2.0);
  const double sideToCorner = std::hypot(15.0 - c, 2.0 - c);  // on a 60 side
  const double cornerToSide = std::hypot(7.5 - c, 2.0 - c);   // on a 30 side
  const double expected = 4 * 15.0 + 4 * 7.5 + 4 * sideToCorner + 4 * cornerToSide;
  EXPECT_NEAR(contour->GetOffsetLength(2.0, 3), expected, 1e-2);
  // Fewer than three points a side count as three; a negative offset is a hundredth of the perimeter.
  EXPECT_NEAR(contour->GetOffsetLength(2.0, 1), expected, 1e-2);
  EXPECT_NEAR(contour->GetOffsetLength(-1.0, 3), contour->GetOffsetLength(1.8, 3), 1e-6);
}

// A face of a cube shares each side with a face at a right angle to it: the contour still moves
// inwards on its own face, as the rectangle's does, never down the faces beside it.
TEST(ContourGeometry, TheOffsetLengthOfACubeFaceStaysOnThatFace)
{
  VyrTestBuiltTopology cube(VyrBodyBuilder::Box(40.0, 40.0, 40.0), 5.0);
  const VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NO_FATAL_FAILURE(FirstContour(cube, contour));
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const double c = 2.0 / std::sqrt(2.0);
  const double expected = 8 * 10.0 + 8 * std::hypot(10.0 - c, 2.0 - c);
  EXPECT_NEAR(contour->GetOffsetLength(2.0, 3), expected, 1e-2);
}

// The angle of the rectangle's contour, in degrees on the side of the domain: 90 at each corner
// from one side into the next, 180 inside a side, and between a chord back round a corner and one
// along the side, the angle those chords make inside.
TEST(ContourGeometry, TheContourAnglesOfARectangleAreItsCornersAndItsStraightSides)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  const VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NO_FATAL_FAILURE(FirstContour(rectangle, contour));
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);

  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    EXPECT_NEAR(use->GetOriented3DAngle(contour->GetNextComponentAt(i), 1, 1.0, 0), 90.0, 1e-6);
    const double length = use->GetEdge()->GetLengthOnTess();
    EXPECT_NEAR(use->GetOriented3DAngle(0.5 * length, 5.0, 0), 180.0, 1e-6);
    EXPECT_EQ(use->GetOriented3DAngle(length + 1.0, 5.0, 0), -1.0);
  }
  // 2 from a corner along a 60 side, with steps of 5: the chord back ends 3 up the 30 side.
  VyrQelTopEdgeUse* along = nullptr;
  for (int i = 0; i < 4 && !along; ++i)
    if (std::fabs(contour->GetComponentAt(i)->GetEdge()->GetLengthOnTess() - 60.0) < 1e-3)
      along = contour->GetComponentAt(i);
  ASSERT_NE(along, nullptr);
  const double fromStart = along->IsPositive() ? 2.0 : 58.0;
  EXPECT_NEAR(along->GetOriented3DAngle(fromStart, 5.0, 0), 180.0 - std::atan2(3.0, 2.0) * 180.0 / M_PI, 1e-3);
  EXPECT_EQ(contour->GetComponentAt(0)->GetOriented3DAngle(nullptr, 0, 1.0, 0), -1.0);
}

// Inside an arc of the hole through a plate, the chords to the points a step back and a step on
// meet at the inscribed angle: 180 degrees less the arc's turn over one step, whichever side it
// opens to. Both points lie on the arc, however far from the measured point they are.
TEST(ContourGeometry, TheAngleInsideAnArcIsMeasuredBetweenPointsOnTheArc)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0), 0.0, nullptr, true);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopFaceContour* hole = FindCircle(plate.Manager(), 50.0, 30.0, 0.0, 10.0, false);
  ASSERT_NE(hole, nullptr);
  VyrQelTopEdgeUse* use = hole->GetComponentAt(0);
  const double length = use->GetEdge()->GetLengthOnTess();
  ASSERT_GT(length, 10.0);
  ASSERT_GT(use->GetEdge()->GetCurveOnSupport()->GetNumberOfPoints(), 6);
  const double step = 0.3 * length;
  const double angle = use->GetOriented3DAngle(0.5 * length, step, 0);
  ASSERT_GE(angle, 0.0);
  EXPECT_NEAR(std::fabs(angle - 180.0), step / 10.0 * 180.0 / M_PI, 0.5);
}

// At a corner of the rectangle only the use's own predecessor ends there: the choice by faces finds
// no other one and measures nothing; a use that does not start at the vertex is refused.
TEST(ContourGeometry, AtACornerOfARectangleThereIsNoOtherPredecessorToChoose)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  const VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NO_FATAL_FAILURE(FirstContour(rectangle, contour));
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    SCOPED_TRACE(i);
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    use->GetCurrentVertices(start, end);
    VyrQelTopEdgeUse* prev = use;
    double angle = 0.0;
    EXPECT_EQ(contour->FindPrev(start, use, prev, angle), S_OK);
    EXPECT_EQ(prev, nullptr);
    EXPECT_NEAR(angle, 4.0 * M_PI, 1e-12);
    EXPECT_EQ(contour->FindPrev(end, use, prev, angle), E_FAIL);
    EXPECT_EQ(prev, nullptr);
    EXPECT_EQ(angle, -1.0);
  }
}


namespace
{
// The centre of a 60 x 60 plate in 2 x 2 faces, its four inner edges by the way they leave it, and
// uses made on a face of those edges arriving at the centre or leaving it. The uses are released
// with the fixture.
struct PlateCentre
{
  VyrTestBuiltTopology plate{VyrBodyBuilder::RectangleGrid(60.0, 60.0, 2, 2), 5.0};
  VyrQelTopVertex* centre = nullptr;
  std::map<char, VyrQelTopEdge*> edges;
  std::vector<VyrQelTopEdgeUse*> made;

  ~PlateCentre()
  {
    for (VyrQelTopEdgeUse* use : made)
      use->Release();
  }

  void Find()
  {
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      if (!edge->IsActive() || edge->GetNumberOfEdgeUse() != 2)
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      ASSERT_TRUE(a && b);
      const double* p = a->GetPointOnSupport()->GetCoordinates();
      VyrQelTopVertex* middle = std::fabs(p[0] - 30.0) < 1e-9 && std::fabs(p[1] - 30.0) < 1e-9 ? a : b;
      ASSERT_TRUE(!centre || centre == middle);
      centre = middle;
      const double* q = (middle == a ? b : a)->GetPointOnSupport()->GetCoordinates();
      edges[q[0] > 45.0 ? 'E' : q[0] < 15.0 ? 'W' : q[1] > 45.0 ? 'N' : 'S'] = edge;
    }
    ASSERT_EQ(edges.size(), 4u);
  }

  // The use of the built topology on the edge that leaves the centre eastwards.
  VyrQelTopEdgeUse* LeavingEast() const
  {
    VyrQelTopEdgeUseIterator uses(edges.at('E'), 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      use->GetCurrentVertices(start, end);
      if (start == centre)
        return use;
    }
    return nullptr;
  }

  // The face of the built topology on the quarter of the plate that holds (x, y).
  VyrQelTopFace* FaceAt(double x, double y)
  {
    double xyz[3] = {x, y, 0.0};
    return plate.Manager().RecoverTopFaceFromCoordinates(xyz);
  }

  VyrQelTopEdgeUse* Make(VyrQelTopFace* face, char direction, bool arriving)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edges.at(direction)->GetCurrentVertices(a, b);
    const unsigned short along = arriving ? (b == centre ? 1 : 0) : (a == centre ? 1 : 0);
    VyrQelTopEdgeUse* use = VyrQelTopEdgeUseTopo::Create(face, edges.at(direction), along, nullptr);
    made.push_back(use);
    return use;
  }
};
}  // namespace

// A contour that passes the centre of the plate several times, with the use leaving the centre
// eastwards on the north-east face placed after one of its uses arriving there. The turn alone takes
// the use arriving from the north, the one that turns least from east counter-clockwise. The faces
// then take the arriving use whose sector (from the use after it round to it) holds the east edge and
// is narrowest; they refuse a use whose two faces lie in one group of faces at the centre that is not
// that of the leaving use (the faces joined across the east edge). FindPrev measures that sector.
TEST(ContourGeometry, ThePredecessorAtAVertexPassedSeveralTimesClosesTheNarrowestSectorAroundTheUse)
{
  PlateCentre at;
  ASSERT_NO_FATAL_FAILURE(at.Find());
  VyrQelTopEdgeUse* leaving = at.LeavingEast();
  ASSERT_NE(leaving, nullptr);
  VyrQelTopFace* northEast = leaving->GetFace();
  VyrQelTopFace* southWest = at.FaceAt(15.0, 15.0);
  ASSERT_NE(southWest, nullptr);
  ASSERT_NE(southWest, northEast);

  struct Use
  {
    VyrQelTopFace* face;
    char direction;
    bool arriving;
  };
  struct Case
  {
    const char* name;
    std::vector<Use> contour;
    int chosen;            // position in the contour
    double sectorDegrees;  // what FindPrev measures
  };
  const Case cases[] = {
      {"the sector of the north edge is the narrowest",
       {{northEast, 'N', true}, {northEast, 'W', false}, {northEast, 'W', true}, {northEast, 'N', false},
        {northEast, 'S', true}, {northEast, 'W', false}},
       0,
       270.0},
      {"the north edge run there and back is passed over",
       {{northEast, 'N', true}, {northEast, 'N', false}, {northEast, 'S', true}, {northEast, 'E', false}},
       2,
       270.0},
      {"a narrower sector on faces of another group is refused",
       {{southWest, 'W', true}, {southWest, 'S', false}, {northEast, 'N', true}, {northEast, 'N', false}},
       2,
       360.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTopDomain* domain = at.plate.Manager().CreateDomain(northEast, 1);
    ASSERT_NE(domain, nullptr);
    VyrQelTopDomainContour* contour = domain->CreateContour(1);
    ASSERT_NE(contour, nullptr);
    for (const Use& use : c.contour)
    {
      VyrQelTopEdgeUse* made = at.Make(use.face, use.direction, use.arriving);
      ASSERT_NE(made, nullptr);
      contour->AddComponents(&made, 1);
    }
    VyrQelTopEdgeUse* const expected = contour->GetComponentAt(c.chosen);
    VyrQelTopEdgeUse* prev = nullptr;
    EXPECT_EQ(contour->ChoosePrev(at.centre, leaving, prev), 0);
    EXPECT_EQ(prev, expected);
    double angle = 0.0;
    EXPECT_EQ(contour->FindPrev(at.centre, leaving, prev, angle), S_OK);
    EXPECT_EQ(prev, expected);
    EXPECT_NEAR(angle, c.sectorDegrees * M_PI / 180.0, 1e-6);
  }

  // A contour that only leaves the centre has no use to put before the east one.
  VyrQelTopDomainContour* leavingOnly = at.plate.Manager().CreateDomain(northEast, 1)->CreateContour(1);
  VyrQelTopEdgeUse* west = at.Make(northEast, 'W', false);
  leavingOnly->AddComponents(&west, 1);
  VyrQelTopEdgeUse* prev = west;
  EXPECT_EQ(leavingOnly->ChoosePrev(at.centre, leaving, prev), 24);
  EXPECT_EQ(prev, nullptr);
}
