// Points on the edges and vertices of a topology: they measure, interpolate and move along their edge,
// stop at the ends of an open edge, and snap onto the CAD edge under them once.
#include "BuiltTopology.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelCUV.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{
struct PlateEdge
{
  PlateEdge() : built(VyrTestBodies::Plate(), 5.0)
  {
    edge = built.Manager().GetFirstEdge();
    if (edge)
      length = edge->GetLengthOnTess();
  }
  // A point of the edge at abscissa, on the support.
  VyrQelTop1DPointOnSupport At(double abscissa)
  {
    VyrQelTop1DPointOnSupport point(edge, built.base.support.get());
    double xyz[3];
    int segment = 0;
    edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
    point.LocateOn2DSupport(xyz, abscissa, 0);
    return point;
  }
  VyrMathVector End(bool atEnd)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double xyz[3];
    (atEnd ? end : start)->GetGeometricCoor(xyz);
    return VyrMathVector(xyz);
  }

  VyrTestBuiltTopology built;
  VyrQelTopEdge* edge = nullptr;
  double length = 0.0;
};

TEST(PointOnTopologicalEdge, MeasuresAndInterpolatesForwardAlongAnOpenEdge)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  ASSERT_GT(plate.length, 0.0);
  const double length = plate.length;
  VyrQelTop1DPointOnSupport first = plate.At(0.2 * length);
  VyrQelTop1DPointOnSupport second = plate.At(0.8 * length);

  double distance = -1.0;
  EXPECT_EQ(first.ComputeDistance(&second, distance, nullptr), S_OK);
  EXPECT_NEAR(distance, 0.6 * length, 1e-9 * length);
  // Backwards on an open edge there is no way.
  EXPECT_EQ(second.ComputeDistance(&first, distance, nullptr), E_FAIL);

  // Half way: on a straight edge, the middle of the two points.
  VyrQelTop1DPointOnSupport middle(plate.edge, plate.built.base.support.get());
  EXPECT_EQ(middle.PositionBetween(&first, &second, 0.5, 0), 1);
  EXPECT_NEAR(middle.GetAbscissa(), 0.5 * length, 1e-9 * length);
  const VyrMathVector expected = 0.5 * (plate.End(false) + plate.End(true));
  EXPECT_NEAR((VyrMathVector(middle.GetCoordinates()) - expected).Norm(), 0.0, 1e-6 * length);

  // From the later point to the earlier one the open edge is walked backwards, with a trace.
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  EXPECT_EQ(middle.PositionBetween(&second, &first, 0.75, 0), 1);
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  EXPECT_NEAR(middle.GetAbscissa(), 0.35 * length, 1e-9 * length);
  EXPECT_NE(text.find("Invalid Points"), std::string::npos) << text;
}

// Callers that hold a node's position as a point on the support relocate it through that interface;
// a point of an edge then takes the abscissa it is given.
TEST(PointOnTopologicalEdge, TakesItsAbscissaWhenLocatedAsAPointOnTheSupport)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  const double abscissa = 0.3 * plate.length;
  double xyz[3];
  int segment = 0;
  plate.edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, xyz);
  VyrQelTop1DPointOnSupport point(plate.edge, plate.built.base.support.get());
  VyrQel2DPointOnSupport& onSupport = point;
  EXPECT_EQ(onSupport.LocateOn2DSupport(xyz, abscissa, 0), S_OK);
  double t = -1.0;
  EXPECT_TRUE(onSupport.GetParamOnCurve(t));
  EXPECT_NEAR(t, abscissa, 1e-12 * plate.length);
  EXPECT_NEAR((VyrMathVector(point.GetCoordinates()) - VyrMathVector(xyz)).Norm(), 0.0, 1e-12 * plate.length);
}

TEST(PointOnTopologicalEdge, RefusesPointsOfAnotherEdgeAndOfTheBareSupport)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTop1DPointOnSupport point = plate.At(0.5 * plate.length);
  auto* other = static_cast<VyrQelTopEdge*>(plate.edge->GetNext());
  ASSERT_NE(other, nullptr);
  VyrQelTop1DPointOnSupport stranger(other, plate.built.base.support.get());
  stranger.SetAbscissa(0.0);
  EXPECT_EQ(point.PositionBetween(&stranger, &point, 0.5, 0), -2);
  EXPECT_NEAR(point.GetAbscissa(), 0.5 * plate.length, 1e-12);
  double distance = 0.0;
  EXPECT_EQ(point.ComputeDistance(&stranger, distance, nullptr), E_UNEXPECTED);

  VyrQel2DPointOnSupport bare(plate.built.base.support.get(), point.GetCoordinates());
  EXPECT_EQ(point.Copy(&bare), E_INVALIDARG);
  EXPECT_EQ(point.GetEdge(), plate.edge);
  // A point on a bare curve has the dimension of an edge point but no edge to give.
  VyrQel1DPointOnSupport onCurve(plate.edge->GetCurveOnSupport(), 0.0);
  ASSERT_EQ(onCurve.GetSupportDimension(), 1);
  EXPECT_EQ(point.Copy(&onCurve), E_INVALIDARG);
  EXPECT_EQ(point.GetEdge(), plate.edge);
  VyrQelTop0DPointOnSupport vertexPoint(nullptr, plate.built.base.support.get());
  EXPECT_EQ(vertexPoint.SetBoundaryPosition(&onCurve, 1), 1);
  EXPECT_EQ(vertexPoint.GetEdge(), nullptr);
}

// The other way round: a point on a bare curve, and a vertex point seen through one, hold a curve that
// a point on a topological edge does not have, though both answer the kind of a 1D point. They refuse
// it as they refuse any point of another kind, and keep their place.
TEST(PointOnTopologicalEdge, IsRefusedByThePointsOfABareCurve)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  const double length = plate.length;
  VyrQelTop1DPointOnSupport point = plate.At(0.5 * length);
  ASSERT_EQ(point.Is1DPointOnSupport(), 1);
  VyrQel1DPointOnSupport onCurve(plate.edge->GetCurveOnSupport(), 0.25 * length);
  double distance = -1.0;
  EXPECT_EQ(onCurve.ComputeDistance(&point, distance, nullptr), E_INVALIDARG);
  EXPECT_EQ(onCurve.Copy(&point), E_INVALIDARG);
  EXPECT_EQ(onCurve.CopyLocation(&point, 1), E_INVALIDARG);
  EXPECT_EQ(onCurve.PositionBetween(&point, &point, 0.5, 0), 0);
  EXPECT_EQ(onCurve.GetCurve(), plate.edge->GetCurveOnSupport());
  EXPECT_NEAR(onCurve.GetAbscissa(), 0.25 * length, 1e-12 * length);

  VyrMathPoint corner(plate.End(true));
  VyrQel0DPointOnSupport vertexPoint(&corner, nullptr);
  EXPECT_EQ(vertexPoint.SetBoundaryPosition(&point, 1), 0);
  EXPECT_EQ(vertexPoint.GetCurve(), nullptr);
  // Its own curve's point still takes it to that curve's end.
  EXPECT_EQ(vertexPoint.SetBoundaryPosition(&onCurve, 1), 1);
  EXPECT_EQ(vertexPoint.GetCurve(), plate.edge->GetCurveOnSupport());
  EXPECT_NEAR(vertexPoint.GetAbscissa(), length, 1e-6 * length);
}

// Likewise a point on a topological vertex answers the kind of a 0D point, but holds no vertex or
// mathematical point of its own: a vertex point of the bare support refuses to copy it and keeps its
// own place.
TEST(PointOnTopologicalVertex, IsRefusedByTheVertexPointsOfTheBareSupport)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  plate.edge->GetCurrentVertices(start, end);
  ASSERT_NE(end, nullptr);
  VyrQelTop0DPointOnSupport onVertex(end, plate.built.base.support.get());
  ASSERT_EQ(onVertex.Is0DPointOnSupport(), 1);

  VyrMathPoint corner(plate.End(false));
  VyrQel0DPointOnSupport vertexPoint(&corner, nullptr);
  EXPECT_EQ(vertexPoint.Copy(&onVertex), E_INVALIDARG);
  EXPECT_EQ(vertexPoint.CopyLocation(&onVertex), E_INVALIDARG);
  ASSERT_EQ(vertexPoint.LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_NEAR((VyrMathVector(vertexPoint.GetCoordinates()) - plate.End(false)).Norm(), 0.0, 1e-12);

  // A point of its own family is still copied.
  VyrQel0DPointOnSupport other(&corner, nullptr);
  EXPECT_EQ(other.Copy(&vertexPoint), S_OK);
  EXPECT_EQ(other.CopyLocation(&vertexPoint), S_OK);
}

// A studio edge whose nodes stand on a topological edge is halved on the same curve by a point of that
// bare curve: the point finds each node on its curve and takes the middle abscissa.
TEST(PointOnTopologicalEdge, GivesItsPlaceToAPointOfTheBareCurveThatHalvesAStudioEdge)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  const double length = plate.length;
  VyrTestStudio test;
  VyrQelExtIStPartition1D* partition = test.AddLinePartition(1);
  VyrQelTop1DPointOnSupport first = plate.At(0.2 * length);
  VyrQelTop1DPointOnSupport second = plate.At(0.6 * length);
  VyrQelStNode* ends[2] = {nullptr, nullptr};
  ASSERT_EQ(partition->CreateNode(&first, ends[0]), S_OK);
  ASSERT_EQ(partition->CreateNode(&second, ends[1]), S_OK);
  VyrQelStEdge* edge = test.EdgeBetween(partition, ends[0], ends[1]);
  ASSERT_NE(edge, nullptr);

  VyrQel1DPointOnSupport onCurve(plate.edge->GetCurveOnSupport(), 0.9 * length);
  EXPECT_EQ(edge->ComputePosition(&onCurve, 0), 1);
  EXPECT_NEAR(onCurve.GetAbscissa(), 0.4 * length, 1e-6 * length);
  const VyrMathVector expected =
      0.5 * (VyrMathVector(first.GetCoordinates()) + VyrMathVector(second.GetCoordinates()));
  EXPECT_NEAR((VyrMathVector(onCurve.GetCoordinates()) - expected).Norm(), 0.0, 1e-6 * length);
}

TEST(PointOnTopologicalEdge, MovesAlongItsEdgeAndStopsAtTheEnd)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  const double length = plate.length;
  VyrQelTop1DPointOnSupport point = plate.At(0.5 * length);
  double tangent[3];
  point.EvalDirection(tangent);
  const double moved = point.Displace(tangent, 2.0 * length, nullptr, VyrQelPointOnSupport::Geodesic);
  EXPECT_NEAR(moved, 0.5 * length, 1e-9 * length);
  EXPECT_NEAR(point.GetAbscissa(), length, 1e-9 * length);
  EXPECT_NEAR((VyrMathVector(point.GetCoordinates()) - plate.End(true)).Norm(), 0.0, 1e-6 * length);

  // Across the edge nothing moves.
  const double across[3] = {0.0, 0.0, 1.0};
  VyrQelTop1DPointOnSupport still = plate.At(0.5 * length);
  EXPECT_NEAR(still.Displace(across, 10.0, nullptr, VyrQelPointOnSupport::Geodesic), 0.0, 1e-9);
  EXPECT_NEAR(still.GetAbscissa(), 0.5 * length, 1e-9 * length);
}

// Whether a point may go round its edge is the curve's own closed mark, not the edge's ends: a loop
// edge whose vertex keeps a node has an open curve, and an edge whose curve is marked closed wraps.
TEST(PointOnTopologicalEdge, GoesRoundTheStartOfACurveMarkedClosed)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  const double length = plate.length;
  plate.edge->GetCurveOnSupport()->SetClose();
  VyrQelTop1DPointOnSupport first = plate.At(0.2 * length);
  VyrQelTop1DPointOnSupport second = plate.At(0.8 * length);

  double distance = -1.0;
  EXPECT_EQ(second.ComputeDistance(&first, distance, nullptr), S_OK);
  EXPECT_NEAR(distance, 0.4 * length, 1e-9 * length);

  VyrQelTop1DPointOnSupport between(plate.edge, plate.built.base.support.get());
  EXPECT_EQ(between.PositionBetween(&second, &first, 0.75, 0), 1);
  EXPECT_NEAR(between.GetAbscissa(), 0.1 * length, 1e-9 * length);

  VyrQelTop1DPointOnSupport moving = plate.At(0.9 * length);
  double tangent[3];
  moving.EvalDirection(tangent);
  EXPECT_NEAR(moving.Displace(tangent, 0.3 * length, nullptr, VyrQelPointOnSupport::Geodesic), 0.3 * length,
              1e-9 * length);
  EXPECT_NEAR(moving.GetAbscissa(), 0.2 * length, 1e-9 * length);
}

TEST(PointOnTopologicalEdge, ProjectsOnceOntoTheCadEdge)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTop1DPointOnSupport point = plate.At(0.3 * plate.length);
  EXPECT_EQ(point.ProjectOnGeometry(0.1, nullptr), S_OK);
  EXPECT_TRUE(point.IsProjectedOnSupport());
  EXPECT_EQ(point.ProjectOnGeometry(0.1, nullptr), S_FALSE);

  VyrQelTop1DPointOnSupport refused = plate.At(0.3 * plate.length);
  EXPECT_EQ(refused.ProjectOnGeometry(-1.0, nullptr), E_INVALIDARG);
  EXPECT_TRUE(refused.IsProjectedOnSupport());
}

TEST(PointOnTopologicalVertex, StaysAtItsVertexAndTakesTheEndOfAnEdge)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  plate.edge->GetCurrentVertices(start, end);
  ASSERT_NE(end, nullptr);
  VyrQelTop0DPointOnSupport point(end, plate.built.base.support.get());
  EXPECT_EQ(point.GetEdge(), nullptr);
  EXPECT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_NEAR((VyrMathVector(point.GetCoordinates()) - plate.End(true)).Norm(), 0.0, 1e-9);
  const double along[3] = {1.0, 0.0, 0.0};
  EXPECT_EQ(point.Displace(along, 5.0, nullptr, VyrQelPointOnSupport::Geodesic), 0.0);

  VyrQelTop1DPointOnSupport onEdge = plate.At(0.5 * plate.length);
  EXPECT_EQ(point.SetBoundaryPosition(&onEdge, -1), 1);
  EXPECT_EQ(point.GetEdge(), plate.edge);
  // The vertex is the edge's end, whatever side was asked.
  EXPECT_NEAR(point.GetAbscissa(), plate.length, 1e-9 * plate.length);
  EXPECT_EQ(point.SetBoundaryPosition(nullptr, 1), 0);

  // Between the vertex at the start and a point of the edge.
  VyrQelTop0DPointOnSupport first(start, plate.built.base.support.get());
  VyrQelTop1DPointOnSupport between(plate.edge, plate.built.base.support.get());
  EXPECT_EQ(between.PositionBetween(&first, &onEdge, 0.5, 0), 1);
  EXPECT_NEAR(between.GetAbscissa(), 0.25 * plate.length, 1e-9 * plate.length);
}

// A point of a plate's corner moved off it comes back onto the corner's CAD vertex: the vertex's
// geometry records name that vertex.
TEST(PointOnTopologicalVertex, ProjectsOntoTheCadVertexOfItsVertex)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  plate.edge->GetCurrentVertices(start, end);
  ASSERT_NE(end, nullptr);
  VyrQelTop0DPointOnSupport point(end, plate.built.base.support.get());
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  const VyrMathVector corner = plate.End(true);
  const VyrMathVector off = corner + VyrMathVector(0.01, -0.02, 0.0);
  double xyz[3];
  off.GetCoord(xyz);
  point.SetCoordinates(xyz);
  ASSERT_GT((VyrMathVector(point.GetCoordinates()) - corner).Norm(), 0.01);
  EXPECT_EQ(point.ProjectOnGeometry(0.1, nullptr), S_OK);
  EXPECT_NEAR((VyrMathVector(point.GetCoordinates()) - corner).Norm(), 0.0, 1e-9);
}

// A vertex point that projects onto geometry records of its own choosing, as it does onto those of
// its vertex.
class VertexPointOnRecords : public VyrQelTop0DPointOnSupport
{
public:
  using VyrQelTop0DPointOnSupport::VyrQelTop0DPointOnSupport;
  HRESULT Project(VyrQelTessSupport& support, VyrQelList<VyrQelTopGeometryData>& records, VyrQelCUV& cuv)
  {
    return ProjectOnRecords(support, records, 0.1, &cuv, true);
  }
};

// A vertex made where an external curve crosses a CAD edge stands on no CAD vertex: it goes to the
// crossing. A vertex that an external curve takes while it also lies on a face of its own is put back
// onto that face, external faces beside it or not.
TEST(PointOnTopologicalVertex, GoesToTheCrossingOfAnExternalCurveAndBackOntoItsOwnFace)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  plate.edge->GetCurrentVertices(start, end);
  ASSERT_NE(end, nullptr);
  auto* face = static_cast<VyrCell*>(plate.built.base.body->GetCell(2, 1));
  ASSERT_NE(face, nullptr);
  const VyrMathVector corner = plate.End(true);
  // Off the corner into the plate, nearer to both edges than the tolerance.
  const VyrMathVector inside = corner + 0.03 * (VyrMathVector(50.0, 25.0, 0.0) - corner).Normalized();

  struct Case
  {
    const char* name;
    bool ownEdge;       // the corner's second CAD edge, as its own
    bool externalFace;  // the plate's face once more, as external
    bool atCorner;      // where the point must end
  } cases[] = {
      {"an external curve across an edge", true, false, true},
      {"an external curve beside external faces", false, true, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    // The corner's records less its CAD vertex: its first CAD edge taken as an external curve.
    VyrQelList<VyrQelTopGeometryData> all;
    ASSERT_EQ(end->GetGeometries(all), S_OK);
    VyrQelList<VyrQelTopGeometryData> records;
    VyrQelPath* path = nullptr;
    int curves = 0;
    for (int i = 0; i < all.Size(); ++i)
    {
      VyrQelTopGeometryData* record = all[i];
      const bool keep = record->GetDimension() == 1 && (curves == 0 || (curves == 1 && test.ownEdge));
      if (!keep)
      {
        delete record;
        continue;
      }
      record->SetGeometryExternal(curves == 0);
      path = record->GetSupport();
      ++curves;
      records.Append(record);
    }
    ASSERT_EQ(curves, test.ownEdge ? 2 : 1);
    records.Append(new VyrQelTopGeometryData(face, path, 2, 0, -1.0));
    if (test.externalFace)
    {
      auto* external = new VyrQelTopGeometryData(face, path, 2, 0, -1.0);
      external->SetGeometryExternal(true);
      records.Append(external);
    }

    VertexPointOnRecords point(end, plate.built.base.support.get());
    ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    double xyz[3];
    inside.GetCoord(xyz);
    point.SetCoordinates(xyz);
    VyrQelCUV cuv{};
    EXPECT_EQ(point.Project(*plate.built.Manager().GetTessSupport(), records, cuv), S_OK);
    EXPECT_EQ(records.Size(), 0);
    // Back on the plate's own face: the projection names its CAD face.
    EXPECT_EQ(cuv.cell, face);
    const double off = (VyrMathVector(point.GetCoordinates()) - corner).Norm();
    if (test.atCorner)
      EXPECT_NEAR(off, 0.0, 1e-9);
    else
      EXPECT_GT(off, 0.005);
  }
}
}  // namespace

namespace
{
std::string DumpOf(const VyrQelTop1DPointOnSupport& point)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  point.Dump();
  std::string text = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  return text;
}
}  // namespace

// A point tells its abscissa as its parameter and dumps its edge (in hexadecimal), abscissa and
// place; a vertex point has no direction of its own, dumps no edge, and names the CAD vertex under
// its vertex.
TEST(PointOnTopologicalEdge, TellsItsParameterAndDumpsItsEdgeAndPlace)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  const VyrQelTop1DPointOnSupport quarter = plate.At(0.25 * plate.length);
  double t = -1.0;
  EXPECT_TRUE(quarter.GetParamOnCurve(t));
  EXPECT_NEAR(t, 0.25 * plate.length, 1e-12);
  char expected[96];
  std::snprintf(expected, sizeof expected, "  IsLocatedOnSupport:1  TopEdge:%x  Abs:%f  Coor:", plate.edge->GetTag(),
                0.25 * plate.length);
  const std::string dump = DumpOf(quarter);
  EXPECT_EQ(dump.rfind("VyrQelTop1DPointOnSupport :", 0), 0u) << dump;
  EXPECT_NE(dump.find(expected), std::string::npos) << dump;

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  plate.edge->GetCurrentVertices(start, end);
  ASSERT_NE(end, nullptr);
  VyrQelTop0DPointOnSupport corner(end, plate.built.base.support.get());
  double direction[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(corner.GetDirection(direction), S_OK);
  EXPECT_EQ(VyrMathVector(direction).Norm(), 0.0);
  VyrQelPath* path = nullptr;
  VyrCell* cell = nullptr;
  corner.GetGeometry(path, cell);
  EXPECT_NE(dynamic_cast<VyrVertex*>(cell), nullptr);
  EXPECT_NE(DumpOf(corner).find("TopEdge:0  Abs:"), std::string::npos);
}

namespace
{
// What the print channel receives while f runs.
template <class F>
std::string Traced(F&& f)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  f();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return text;
}
}  // namespace

// With the check, the position between two points is the one of the two ways along the edge that
// lies nearer to the straight interpolation of the points: on a straight edge marked closed, going
// forward round the start from 0.6 to 0.4 would put the middle at the end of the edge, far from
// the middle of the two points, and the direct way back is taken instead.
TEST(PointOnTopologicalEdge, TheCheckTakesTheWayNearerToTheStraightInterpolation)
{
  struct Case
  {
    const char* name;
    bool closed;
    double from;
    double to;
    int check;
    double expected;
    bool inverted;
  };
  const Case cases[] = {
      {"round the start, unchecked", true, 0.6, 0.4, 0, 1.0, false},
      {"round the start, checked", true, 0.6, 0.4, 1, 0.5, true},
      {"forward, checked", false, 0.2, 0.8, 1, 0.5, false},
  };
  for (const Case& one : cases)
  {
    SCOPED_TRACE(one.name);
    PlateEdge plate;
    ASSERT_NE(plate.edge, nullptr);
    const double length = plate.length;
    if (one.closed)
      plate.edge->GetCurveOnSupport()->SetClose();
    VyrQelTop1DPointOnSupport first = plate.At(one.from * length);
    VyrQelTop1DPointOnSupport second = plate.At(one.to * length);
    VyrQelTop1DPointOnSupport between(plate.edge, plate.built.base.support.get());
    int result = 0;
    const std::string text = Traced([&] { result = between.PositionBetween(&first, &second, 0.5, one.check); });
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(between.GetAbscissa(), one.expected * length, 1e-9 * length);
    EXPECT_EQ(text.find("Inversion d'abscisse") != std::string::npos, one.inverted) << text;
    double xyz[3];
    int segment = 0;
    plate.edge->GetCurveOnSupport()->GetCoorOnTess(one.expected * length, segment, xyz);
    EXPECT_NEAR((VyrMathVector(between.GetCoordinates()) - VyrMathVector(xyz)).Norm(), 0.0, 1e-6 * length);
  }

  // A reference point lends its location; the position along the edge is the same.
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTop1DPointOnSupport first = plate.At(0.2 * plate.length);
  VyrQelTop1DPointOnSupport second = plate.At(0.8 * plate.length);
  VyrQelTop1DPointOnSupport between(plate.edge, plate.built.base.support.get());
  EXPECT_EQ(between.PositionBetween(&first, &second, &first, 0.5, 0), 1);
  EXPECT_NEAR(between.GetAbscissa(), 0.5 * plate.length, 1e-9 * plate.length);
}

// In straight mode a move along a bent edge covers the asked distance as a chord: on the tube's half
// circle of radius 10, a chord of 5 spans an arc of 20 asin(1/4), a little more than the 5 that the
// geodesic mode walks.
TEST(PointOnTopologicalEdge, AStraightMoveMatchesItsChordOnABentEdge)
{
  VyrTestBuiltTopology tube(VyrTestBodies::Tube(), 5.0);
  VyrQelTopEdge* arc = nullptr;
  for (VyrQelTopEdge* edge = tube.Manager().GetFirstEdge(); edge && !arc; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double a[3];
    double b[3];
    start->GetGeometricCoor(a);
    end->GetGeometricCoor(b);
    if (std::fabs(a[2] - b[2]) < 1e-6 && edge->GetLengthOnTess() > 30.0)
      arc = edge;
  }
  ASSERT_NE(arc, nullptr);
  const double from = 0.25 * arc->GetLengthOnTess();
  for (const auto mode : {VyrQelPointOnSupport::Geodesic, VyrQelPointOnSupport::Straight})
  {
    SCOPED_TRACE(mode);
    VyrQelTop1DPointOnSupport point(arc, tube.base.support.get());
    double xyz[3];
    int segment = 0;
    arc->GetCurveOnSupport()->GetCoorOnTess(from, segment, xyz);
    ASSERT_EQ(point.LocateOn2DSupport(xyz, from, 0), S_OK);
    double tangent[3];
    point.EvalDirection(tangent);
    const double moved = point.Displace(tangent, 5.0, nullptr, mode);
    const double chord = (VyrMathVector(point.GetCoordinates()) - VyrMathVector(xyz)).Norm();
    if (mode == VyrQelPointOnSupport::Geodesic)
    {
      EXPECT_NEAR(moved, 5.0, 1e-9);
      EXPECT_NEAR(point.GetAbscissa() - from, 5.0, 1e-9);
    }
    else
    {
      EXPECT_NEAR(moved, chord, 1e-9);
      EXPECT_NEAR(chord, 5.0, 0.01);  // matched to a hundredth of the model's scale
      EXPECT_NEAR(point.GetAbscissa() - from, 20.0 * std::asin(0.25), 0.02);
    }
  }
}

// Points that stand on no edge or no vertex, or are handed nothing, say so and keep what they hold.
TEST(PointOnTopologicalEdge, PointsOnNothingAndMissingArgumentsAreRefused)
{
  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTessSupport* support = plate.built.base.support.get();
  VyrQelTop1DPointOnSupport onEdge = plate.At(0.5 * plate.length);
  const double xyz[3] = {1.0, 2.0, 3.0};

  const VyrTestDevLogCapture log;
  EXPECT_EQ(onEdge.PositionBetween(nullptr, &onEdge, 0.5, 0), -1);
  EXPECT_EQ(onEdge.PositionBetween(&onEdge, nullptr, nullptr, 0.5, 0), -1);
  EXPECT_EQ(onEdge.SetBoundaryPosition(nullptr, 0), 0);
  EXPECT_EQ(log.Count("\"Invalid argument\""), 3);
  EXPECT_NEAR(onEdge.GetAbscissa(), 0.5 * plate.length, 1e-12);

  // Not located on the support: the coordinates it was given are all it knows.
  VyrQelTop1DPointOnSupport loose(nullptr, support);
  loose.SetCoordinates(xyz);
  double global[3] = {0.0, 0.0, 0.0};
  loose.GetGlobalCoordinates(global);
  EXPECT_EQ(VyrMathVector(global), VyrMathVector(xyz));
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  EXPECT_EQ(loose.GetGeometries(paths, cells), E_FAIL);
  EXPECT_EQ(loose.ProjectOnGeometry(0.1, nullptr), E_FAIL);
  EXPECT_TRUE(loose.IsProjectedOnSupport());

  VyrQelTop0DPointOnSupport nowhere(nullptr, support);
  nowhere.SetCoordinates(xyz);
  global[0] = global[1] = global[2] = 0.0;
  nowhere.GetGlobalCoordinates(global);
  EXPECT_EQ(VyrMathVector(global), VyrMathVector(xyz));
  EXPECT_EQ(nowhere.GetGeometries(paths, cells), E_FAIL);
  EXPECT_EQ(nowhere.ProjectOnGeometry(0.1, nullptr), E_FAIL);
  EXPECT_TRUE(nowhere.IsProjectedOnSupport());
  EXPECT_EQ(paths.Size(), 0);
  EXPECT_EQ(cells.Size(), 0);
  // A vertex point copies only vertex points.
  EXPECT_EQ(nowhere.Copy(&onEdge), E_INVALIDARG);
  EXPECT_EQ(log.Count("\"Invalid argument\""), 4);
  EXPECT_EQ(nowhere.GetEdge(), nullptr);
}

namespace
{
// Leaves a value far from any coordinate in the stack below the caller, so that an array that the
// next call reads before writing it holds that value, not what an earlier call left there, which may
// be the very coordinates a test expects.
[[gnu::noinline]] double FillStackBelow()
{
  constexpr int kDoubles = 4096;
  volatile double area[kDoubles];
  for (int i = 0; i < kDoubles; ++i)
    area[i] = 1.0e9;
  return area[0];
}
}  // namespace

// An edge point whose edge lost its curve, or holds a curve without points, has no position along
// the edge: its global coordinates are the ones it stores, not whatever the caller's array held.
// A vertex point without vertex keeps to its stored coordinates even once it has taken an edge.
TEST(PointOnTopologicalEdge, WithoutACurveToReadTheStoredCoordinatesAreGlobal)
{
  const double xyz[3] = {1.0, 2.0, 3.0};
  for (const bool empty : {false, true})
  {
    SCOPED_TRACE(empty ? "a curve without points" : "no curve");
    PlateEdge plate;
    ASSERT_NE(plate.edge, nullptr);
    const double length = plate.length;
    VyrQelTop1DPointOnSupport point = plate.At(0.5 * length);
    point.SetCoordinates(xyz);
    VyrQelTop1DPointOnSupport first = plate.At(0.2 * length);
    VyrQelTop1DPointOnSupport second = plate.At(0.8 * length);
    const VyrQelTop1DPointOnSupport middle = plate.At(0.5 * length);
    plate.edge->SetTessellation(
        empty ? new VyrQelTessCurve(0, static_cast<const double*>(nullptr), 1, nullptr) : nullptr, 0);
    double global[3] = {0.0, 0.0, 0.0};
    point.GetGlobalCoordinates(global);
    EXPECT_EQ(VyrMathVector(global), VyrMathVector(xyz));

    // Sent to an end of the edge, between two points of it or along it, or located on it, a point of
    // the edge that lies on the plate stays where it is, and at its abscissa but for the start of the
    // edge, which is 0 with or without a curve.
    using Point = VyrQelTop1DPointOnSupport;
    struct Move
    {
      const char* name;
      std::function<void(Point&)> apply;
      double abscissa;
    };
    double distance = -1.0;
    const double along[3] = {1.0, 0.0, 0.0};
    const Move moves[] = {
        {"to the start", [](Point& p) { p.SetBoundaryPosition(nullptr, -1); }, 0.0},
        // A curve without points is 0 long: its end is its start.
        {"to the end", [](Point& p) { p.SetBoundaryPosition(nullptr, +1); }, empty ? 0.0 : 0.5 * length},
        {"between", [&](Point& p) { p.PositionBetween(&first, &second, 0.5, 1); }, 0.5 * length},
        {"along", [&](Point& p) { p.Displace(along, 1.0, nullptr, VyrQelPointOnSupport::Straight); }, 0.5 * length},
        {"located", [&](Point& p) { EXPECT_EQ(p.LocateOnSupport(&distance, 0), S_OK); }, 0.5 * length},
    };
    const VyrMathVector before(middle.GetCoordinates());
    for (const Move& move : moves)
    {
      SCOPED_TRACE(move.name);
      VyrQelTop1DPointOnSupport moved = middle;
      FillStackBelow();
      move.apply(moved);
      EXPECT_NEAR((VyrMathVector(moved.GetCoordinates()) - before).Norm(), 0.0, 1e-9 * length);
      EXPECT_NEAR(moved.GetAbscissa(), move.abscissa, 1e-9 * length);
    }
    // Without a curve the distance is left as it was; under a curve without points the point has
    // not moved.
    EXPECT_EQ(distance, empty ? 0.0 : -1.0);
  }

  PlateEdge plate;
  ASSERT_NE(plate.edge, nullptr);
  VyrQelTop1DPointOnSupport onEdge = plate.At(0.5 * plate.length);
  VyrQelTop0DPointOnSupport nowhere(nullptr, plate.built.base.support.get());
  nowhere.SetCoordinates(xyz);
  EXPECT_EQ(nowhere.SetBoundaryPosition(&onEdge, 1), 0);
  EXPECT_EQ(nowhere.GetEdge(), plate.edge);
  double global[3] = {0.0, 0.0, 0.0};
  nowhere.GetGlobalCoordinates(global);
  EXPECT_EQ(VyrMathVector(global), VyrMathVector(xyz));
}
