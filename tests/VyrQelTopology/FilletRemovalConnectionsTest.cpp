// Fillet removal on real parts whose every fillet is marked to remove (a connecting rod, a cast
// housing): where a removed fillet or a sharp edge ends on a main side of a removed strip, a
// connection carries it on to the strip's middle line.
#include "MadePart.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFilletRemoval.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrTestCorpus.h"
#include "VyrTestMeshPart.h"
#include "VyrTopologyValidator.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
constexpr double kSize = 2.0;

VyrBody_var RealPart(const char* name)
{
  const std::string path = VyrTestSharedFolder() + "/corpus/real/" + name;
  VyrBody_var body;
  std::string message;
  if (FAILED(VyrStepReader::Read(path.c_str(), body, &message)))
    return VyrBody_var();
  return body;
}

// Every face of every fillet, marked as one fillet to remove; the shapes that hold them.
std::vector<VyrQelTopShape*> MarkEveryFillet(BuiltPart& part)
{
  std::vector<VyrQelTopShape*> shapes;
  VyrQelTopFeature* feature = part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeFilletToRemove);
  if (!feature || !feature->GetBaseSkin())
    return shapes;
  for (VyrQelTopFillet* fillet : part.AllFillets())
    for (int i = 0; i < fillet->GetNbFaces(); ++i)
    {
      VyrQelTopFace* face = fillet->GetFace(i);
      feature->GetBaseSkin()->AddFace(face);
      VyrQelTopShape* shape = nullptr;
      if (SUCCEEDED(part.Fillets()->GetShapeFromFace(face, shape)) && shape &&
          std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
        shapes.push_back(shape);
    }
  return shapes;
}

constexpr double kHousingSize = 3.0;

// The cast housing of the corpus, built at kHousingSize with every fillet marked to remove; without
// a body when the corpus has no housing.
struct MarkedHousing
{
  MarkedHousing()
      : body(RealPart("cast-housing.step")),
        part(BuiltPart::FromBody(body, kHousingSize, mesh.part))
  {
    if (SUCCEEDED(part.built))
      shapes = MarkEveryFillet(part);
  }

  void ExpectMarked() const
  {
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_FALSE(shapes.empty());
  }

  VyrBody_var body;
  VyrTestMeshPart mesh{"housing"};  // outlives the part
  BuiltPart part;
  std::vector<VyrQelTopShape*> shapes;
};

std::array<double, 3> PointOf(const VyrQelTessCurve* curve, int index)
{
  std::array<double, 3> xyz{};
  curve->GetCoordinatesAt(index, xyz.data());
  return xyz;
}

double Gap(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
  return (VyrMathPoint(a.data()) - VyrMathPoint(b.data())).Norm();
}

double DistanceTo(const VyrQelTessCurve* curve, const std::array<double, 3>& p)
{
  double closest[3] = {0.0, 0.0, 0.0};
  double abscissa = 0.0;
  double distance = DBL_MAX;
  curve->ClosestPoint(p.data(), closest, abscissa, distance);
  return distance;
}

struct Connection
{
  std::array<double, 3> onMiddle;  // where it leaves the middle line
  std::array<double, 3> arrival;   // the position it runs to
  std::array<double, 3> nearest;   // the point of the middle line nearest to the arrival
  bool atVertex = false;           // an edge's end, not a removed fillet's cross side
};

// The connections of every strip, each checked against its middle line and its curve.
std::vector<Connection> Connections(BuiltPart& part, const std::vector<VyrQelTopShape*>& shapes)
{
  std::vector<Connection> found;
  VyrQelTopFilletRemoval removal(part.Algorithms());
  EXPECT_EQ(removal.Prepare(), S_OK);
  EXPECT_EQ(removal.ClassifySideEdges(), S_OK);
  EXPECT_EQ(removal.ComputeMiddleCurves(), S_OK);
  EXPECT_EQ(removal.ComputeCornerCurves(), S_OK);
  for (VyrQelTopShape* shape : shapes)
  {
    VyrQelTessCurve* middle = nullptr;
    VyrQelTopPositionOnEdge* ends[2] = {nullptr, nullptr};
    int sideCount = 0;
    VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
    removal.ComputeMiddleCurve(shape, middle, ends, sideCount, sides);
    VyrQelArrayOfPtr curves;
    VyrQelArrayOfPtr positions;
    VyrRawColldouble points;
    EXPECT_EQ(removal.ComputeSecondaryCurve(shape, curves, positions, points, sideCount, sides), S_OK);
    EXPECT_EQ(curves.Size(), positions.Size());
    EXPECT_EQ(points.Size(), 3 * curves.Size());
    if (curves.Size() > 0)
    {
      EXPECT_NE(middle, nullptr) << "a connection without the strip's middle line";
    }
    for (int k = 0; k < curves.Size() && middle; ++k)
    {
      const auto* curve = static_cast<VyrQelTessCurve*>(curves.GetAt(k + 1));
      const auto* position = static_cast<VyrQelTopPositionOnEdge*>(positions.GetAt(k + 1));
      Connection connection;
      connection.onMiddle = {points[3 * k + 1], points[3 * k + 2], points[3 * k + 3]};
      EXPECT_EQ(position->GetCoord(connection.arrival.data()), 0);
      connection.atVertex = position->GetVertex() != nullptr;
      double abscissa = 0.0;
      double distance = DBL_MAX;
      middle->ClosestPoint(connection.arrival.data(), connection.nearest.data(), abscissa, distance);
      const double tolerance = 0.01 * kSize;
      EXPECT_LT(DistanceTo(middle, connection.onMiddle), tolerance);
      EXPECT_LT(Gap(PointOf(curve, 0), connection.onMiddle), tolerance);
      EXPECT_LT(Gap(PointOf(curve, curve->GetNumberOfPoints() - 1), connection.arrival), tolerance);
      found.push_back(connection);
    }
    for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(curves))
      curve->Release();
    for (VyrQelTopPositionOnEdge* position : VyrTyped<VyrQelTopPositionOnEdge>(positions))
      delete position;
    if (middle)
      middle->Release();
    delete ends[0];
    delete ends[1];
  }
  return found;
}

// The active vertex nearest to a point, with its count of active edges.
std::pair<double, int> NearestActiveVertex(VyrQelTopManager& manager, const std::array<double, 3>& p)
{
  std::map<VyrQelTopVertex*, int> degree;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && end)
    {
      ++degree[start];
      ++degree[end];
    }
  }
  std::pair<double, int> nearest{DBL_MAX, 0};
  for (const auto& [vertex, count] : degree)
  {
    std::array<double, 3> xyz{};
    vertex->GetCurrentCoor(xyz.data());
    if (const double gap = Gap(xyz, p); gap < nearest.first)
      nearest = {gap, count};
  }
  return nearest;
}
}  // namespace

TEST(FilletRemovalConnections, EachRunsFromTheMiddleLineToWhatEndsOnTheSide)
{
  VyrBody_var body = RealPart("connecting-rod.step");
  if (!body)
    GTEST_SKIP() << "no connecting rod in the corpus";
  VyrTestMeshPart mesh("rod");
  BuiltPart part = BuiltPart::FromBody(body, kSize, mesh.part);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopShape*> shapes = MarkEveryFillet(part);
  ASSERT_FALSE(shapes.empty());
  const std::vector<Connection> connections = Connections(part, shapes);
  int fromEdges = 0;
  for (const Connection& c : connections)
    fromEdges += c.atVertex ? 1 : 0;
  EXPECT_GT(fromEdges, 0) << "no sharp edge ends on a removed side";
  EXPECT_GT(static_cast<int>(connections.size()) - fromEdges, 0) << "no removed fillet ends on another's side";

  // Once removed, each connection is an edge: its start cuts the middle line, and what it reaches
  // goes on through it.
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);
  ExpectTopologySound(*part.Manager());
  const double vertexTolerance = 0.005 * kSize;
  for (const Connection& c : connections)
  {
    const auto [middleGap, middleDegree] = NearestActiveVertex(*part.Manager(), c.onMiddle);
    EXPECT_LT(middleGap, vertexTolerance);
    EXPECT_GE(middleDegree, 3);
    const auto [arrivalGap, arrivalDegree] = NearestActiveVertex(*part.Manager(), c.arrival);
    EXPECT_LT(arrivalGap, vertexTolerance);
    EXPECT_GE(arrivalDegree, 2);
  }
}

// A removed fillet that ends on a strip's side is carried on to the strip's middle line at any
// angle, not only when it arrives within 60 degrees of the perpendicular as an edge must. On the cast
// housing, with every fillet removed, one arrives some 70 degrees off: its connection leaves the
// middle line away from the point nearest to its end, on the side where its own middle line, carried
// on, comes to the middle line.
TEST(FilletRemovalConnections, AFilletArrivingObliquelyIsCarriedOnToTheMiddleLine)
{
  MarkedHousing housing;
  if (!housing.body)
    GTEST_SKIP() << "no cast housing in the corpus";
  ASSERT_NO_FATAL_FAILURE(housing.ExpectMarked());
  BuiltPart& part = housing.part;
  const std::vector<VyrQelTopShape*>& shapes = housing.shapes;
  const std::vector<Connection> connections = Connections(part, shapes);

  // The middle lines of the strips: an ending fillet arrives along the end of its own.
  VyrQelTopFilletRemoval removal(part.Algorithms());
  ASSERT_EQ(removal.Prepare(), S_OK);
  ASSERT_EQ(removal.ClassifySideEdges(), S_OK);
  std::vector<VyrQelTessCurve*> middles;
  for (VyrQelTopShape* shape : shapes)
  {
    VyrQelTessCurve* middle = nullptr;
    VyrQelTopPositionOnEdge* ends[2] = {nullptr, nullptr};
    int sideCount = 0;
    VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
    removal.ComputeMiddleCurve(shape, middle, ends, sideCount, sides);
    if (middle)
      middles.push_back(middle);
    delete ends[0];
    delete ends[1];
  }
  // The unit direction in which a middle line ends at the point, or none.
  const auto arrivingAlong = [&middles](const std::array<double, 3>& point) {
    for (const VyrQelTessCurve* middle : middles)
    {
      const int last = middle->GetNumberOfPoints() - 1;
      for (const auto& [end, before] : {std::pair{0, 1}, std::pair{last, last - 1}})
        if (const auto at = PointOf(middle, end); last > 0 && Gap(at, point) < 0.01 * kHousingSize)
          return (VyrMathPoint(at.data()) - VyrMathPoint(PointOf(middle, before).data())).Normalized();
    }
    return VyrMathVector();
  };

  int oblique = 0;
  for (const Connection& c : connections)
  {
    const VyrMathVector along = arrivingAlong(c.arrival);
    if (c.atVertex || along.Norm() < 0.5)
      continue;
    const VyrMathPoint arrival(c.arrival.data());
    const VyrMathPoint nearest(c.nearest.data());
    const double cosine = (nearest - arrival).Normalized() * along;
    if (std::abs(cosine) > 0.5)
      continue;
    ++oblique;
    // Carried on to the middle line's level (forwards when it runs towards the middle line,
    // backwards when it runs away), the fillet's line takes the start off the nearest point.
    const VyrMathVector shift = VyrMathPoint(c.onMiddle.data()) - nearest;
    EXPECT_GT(shift.Norm(), 0.1);
    EXPECT_GT((shift * along) * cosine, 0.0);
  }
  EXPECT_GE(oblique, 1) << "no removed fillet arrives obliquely on another's side";
  for (VyrQelTessCurve* middle : middles)
    middle->Release();
}

// Where three removed fillets meet in a corner of the cast housing, the corner's three branches run
// from its centre to the middles of its three sides. Once removed, the centre is a vertex of three
// edges and each branch's far end a vertex that the removal goes on through.
TEST(FilletRemovalConnections, ACornerWhereThreeRemovedFilletsMeetBecomesAVertexOfThreeEdges)
{
  MarkedHousing housing;
  if (!housing.body)
    GTEST_SKIP() << "no cast housing in the corpus";
  ASSERT_NO_FATAL_FAILURE(housing.ExpectMarked());
  BuiltPart& part = housing.part;
  const std::vector<VyrQelTopShape*>& shapes = housing.shapes;

  struct Corner
  {
    std::array<double, 3> centre;
    std::array<std::array<double, 3>, 3> ends;
  };
  std::vector<Corner> corners;
  {
    VyrQelTopFilletRemoval removal(part.Algorithms());
    ASSERT_EQ(removal.Prepare(), S_OK);
    ASSERT_EQ(removal.ClassifySideEdges(), S_OK);
    for (VyrQelTopShape* shape : shapes)
    {
      VyrQelTessCurve* curves[3] = {nullptr, nullptr, nullptr};
      VyrQelTopPositionOnEdge* positions[3] = {nullptr, nullptr, nullptr};
      int sideCount = 0;
      VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
      removal.ComputeCornerCurve(shape, curves, positions, sideCount, sides);
      if (curves[0] && curves[1] && curves[2] && positions[0] && positions[1] && positions[2])
      {
        Corner corner;
        corner.centre = PointOf(curves[0], 0);
        for (int k = 0; k < 3; ++k)
        {
          EXPECT_LT(Gap(PointOf(curves[k], 0), corner.centre), 1e-9);
          EXPECT_EQ(positions[k]->GetCoord(corner.ends[k].data()), 0);
          EXPECT_LT(Gap(PointOf(curves[k], curves[k]->GetNumberOfPoints() - 1), corner.ends[k]),
                    0.01 * kHousingSize);
        }
        corners.push_back(corner);
      }
      for (int k = 0; k < 3; ++k)
      {
        if (curves[k])
          curves[k]->Release();
        delete positions[k];
      }
    }
  }
  ASSERT_FALSE(corners.empty()) << "no corner where three removed fillets meet";

  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsToRemove(part.Algorithms()), S_OK);
  ExpectTopologySound(*part.Manager());
  const double vertexTolerance = 0.005 * kHousingSize;
  for (const Corner& corner : corners)
  {
    const auto [centreGap, centreDegree] = NearestActiveVertex(*part.Manager(), corner.centre);
    EXPECT_LT(centreGap, vertexTolerance);
    EXPECT_EQ(centreDegree, 3);
    for (const std::array<double, 3>& end : corner.ends)
    {
      const auto [endGap, endDegree] = NearestActiveVertex(*part.Manager(), end);
      EXPECT_LT(endGap, vertexTolerance);
      EXPECT_GE(endDegree, 2);
    }
  }
}
