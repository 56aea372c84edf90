// The connections of a removed strip: curves from the strip's middle curve to the removed fillets
// and to the edges that end on its main sides.
#include "VyrQelTopFilletRemoval.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFilletRemovalRecords.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>

namespace
{
using namespace VyrQelTopFilletRemovalTools;

constexpr double kOnCurveEnd = 1e-5;          // a length: a nearest point at an end of the side's curve
constexpr double kTangentSampling = 0.001;    // a length along the ending fillet's middle curve
constexpr double kEdgeTangentSampling = -1.0;  // the edge's own default sampling
// Below these cosines between the connection and what ends on the side, the connection is not bent
// to continue it. A removed fillet's middle line is continued unless the two are parallel; an edge
// only when it arrives steeply.
constexpr double kFilletContinuationCosine = 2.220446049250313e-16;
// Only a cosine strictly above this bends the connection, so the edge must lie within 60 degrees
// of the direction to the foot. With unit tangents this also bounds the shift in ContinuedFoot to
// less than twice the distance: a vertex 3 units from the middle curve moves by less than 6.
constexpr double kEdgeContinuationCosine = 0.5;

enum VertexQuery : int
{
  kActiveExternal = 0x3,  // the status bits of the vertices and edges met along a side
  kCurrentEdges = 0x2,
};

// The curves and positions one connection is made of, released unless handed over.
struct Connection
{
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // The curve is reference-counted and the position is a plain heap object, so the two are given
  // back in different ways. After a handover both pointers are null and nothing happens here.
  ~Connection()
  {
    if (curve)
      curve->Release();
    delete position;
  }
  VyrQelTessCurve* curve = nullptr;
  VyrQelTopPositionOnEdge* position = nullptr;
};
}  // namespace

// Finds where a connection from p should meet the middle curve. The closest point is a first
// guess; p is then moved along t until it has covered the distance to that guess, and projected
// again. With p at the origin, first foot (0, 2, 0) and t = (0.6, 0.8, 0), the cosine is 0.8, the
// shift 2 / 0.8 = 2.5, and the point projected again is (1.5, 2, 0). The tangent is expected to
// have unit length.
bool VyrQelTopFilletRemoval::ContinuedFoot(const VyrQelTessCurve* middle, const double p[3], const double t[3],
                                           double minimumCosine, double foot[3])
{
  if (!middle || middle->GetNumberOfPoints() < 1)
    return false;
  double s = 0.0;
  double distance = 0.0;
  middle->ClosestPoint(p, foot, s, distance);
  const VyrMathPoint from(p);
  const VyrMathVector toFoot = VyrMathPoint(foot) - from;
  const double length = toFoot.Norm();
  // p already lies on the middle curve, so the first foot stands. Leaving here also keeps the zero
  // length out of the division below.
  if (length <= 0.0)
    return true;
  const VyrMathVector tangent(t);
  const double cosine = (toFoot / length) * tangent;
  // The absolute value accepts a tangent of either sense: a negative cosine gives a negative
  // shift, so the point still moves towards the curve. Near-perpendicular tangents are refused
  // because length / cosine would grow without bound.
  if (std::abs(cosine) > minimumCosine)
  {
    const VyrMathPoint moved = from + tangent * (length / cosine);
    middle->ClosestPoint(moved.Data(), foot, s, distance);
  }
  return true;
}

// Fills three parallel outputs: entry k of curves and positions goes with coordinates 3k to 3k + 2
// of points, which hold the foot on the middle curve. The caller owns the returned curves and
// positions. A shape that is no strip, or has no middle curve yet, gives S_OK with empty outputs,
// so the result code alone does not tell whether anything was found.
HRESULT VyrQelTopFilletRemoval::ComputeSecondaryCurve(VyrQelTopShape* shape, VyrQelArrayOfPtr& curves,
                                                      VyrQelArrayOfPtr& positions, VyrRawColldouble& points,
                                                      int& sideCount, VyrQelTopWire* sides[3])
{
  curves.RemoveAll();
  positions.RemoveAll();
  points.RemoveAll();
  sideCount = 0;
  sides[0] = sides[1] = sides[2] = nullptr;
  if (!shape)
    return E_INVALIDARG;
  if (!_Support || !_FirstPoint || !_SecondPoint)
    return E_UNEXPECTED;
  const std::vector<VyrQelTopWire*> all = SidesOf(shape);
  const std::vector<VyrQelTopWire*> specials = SpecialSidesOf(shape);
  const ShapeRecord* own = RecordOf(shape);
  if (!IsStrip(all, specials) || !own || !own->positions[0] || !own->middle)
    return S_OK;
  // Borrowed from the shape's record, which must already have been filled by ComputeMiddleCurves;
  // it is not released here.
  VyrQelTessCurve* middle = own->middle;

  // Hands a connection over to the outputs when both its parts exist.
  auto append = [&](Connection& connection, const double foot[3]) {
    // A half-built pair is refused as a whole and left to the destructor of Connection. That keeps
    // the arrays in step: two connections mean two curves, two positions and six coordinates.
    if (!connection.curve || !connection.position)
      return false;
    curves.Append(connection.curve);
    positions.Append(connection.position);
    // Without these resets the destructor would free what the output arrays now hold.
    connection.curve = nullptr;
    connection.position = nullptr;
    for (int c = 0; c < 3; ++c)
      points.Append(foot[c]);
    return true;
  };
  // Builds the curve from the foot towards the side, using the two shared work points as its ends.
  // If either cannot be placed, the curve stays null and append drops the connection.
  auto connect = [&](const double foot[3], const double to[3], Connection& connection) {
    if (PutPoint(_FirstPoint.get(), foot) && PutPoint(_SecondPoint.get(), to))
      VyrQelTessCurveServices::ComputeCurveBetween(_Support, _FirstPoint.get(), _SecondPoint.get(),
                                                   connection.curve, 0);
  };

  VyrQelHashPTab visited;
  for (VyrQelTopWire* side : all)
  {
    if (!side || IsOneOf(side, specials))
      continue;

    // Removed fillets whose cross side lies on this side.
    VyrQelTessCurve* sideCurve = nullptr;
    for (int i = 0; i < side->GetNbEdge(); ++i)
    {
      VyrQelTopEdge* edge = side->GetEdge(i, nullptr);
      if (!edge || edge->GetDegree(0) > 2)
        continue;
      const SideEdgeRecord* record = SideEdgeOf(edge);
      const SideEdgeRecord::Slot* other = record ? record->Other(shape) : nullptr;
      if (!other || other->kind != CrossSide || visited.IsIn(other->shape))
        continue;
      // Marked before the checks that follow, and for all sides together: a neighbour whose cross
      // side covers several edges here is handled once, and one that is rejected is not tried
      // again on a later edge.
      visited.FindOrAdd(other->shape);
      const ShapeRecord* ending = RecordOf(other->shape);
      if (!ending || !ending->positions[0] || !ending->positions[1] || !ending->middle)
        continue;
      // Built on first need and reused for the other edges of this side. It is released after the
      // edge loop, so the loop body may continue but must not return.
      if (!sideCurve)
        sideCurve = side->BuildCurve(1);
      if (!sideCurve)
        continue;

      // Finds which end of the ending fillet's middle curve touches this side. Index 0 stands for
      // the start of that curve and index 1 for its end, which the tangent query below relies on.
      int nearest = -1;
      double best = DBL_MAX;
      double bestAbscissa = 0.0;
      double p[3] = {0.0, 0.0, 0.0};
      for (int k = 0; k < 2; ++k)
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        double closest[3] = {0.0, 0.0, 0.0};
        double s = 0.0;
        double d = DBL_MAX;
        if (ending->positions[k]->GetCoord(xyz) != 0)
          continue;
        sideCurve->ClosestPoint(xyz, closest, s, d);
        if (d < best)
        {
          best = d;
          nearest = k;
          bestAbscissa = s;
          std::copy(xyz, xyz + 3, p);
        }
      }
      if (nearest < 0)
        continue;
      const double sideLength = sideCurve->GetLength(sideCurve->GetNumberOfPoints() - 1);
      // A nearest point at an end of the side's curve can mean that the position lies beyond the
      // side. On a side of length 10, a position 0.3 past the end gives abscissa 10 and distance
      // 0.3 and is skipped, while one exactly on the end has distance 0 and is kept.
      const bool atEnd = bestAbscissa <= kOnCurveEnd || bestAbscissa >= sideLength - kOnCurveEnd;
      if (atEnd && best > kOnCurveEnd)
        continue;

      // The ending fillet's direction where it reaches this side, pointing out of it.
      const double endingLength = ending->middle->GetLength(ending->middle->GetNumberOfPoints() - 1);
      double t[3] = {0.0, 0.0, 0.0};
      if (FAILED(ending->middle->GetTangent(nearest == 0 ? 0.0 : endingLength, t, kTangentSampling, 0)))
        continue;
      // The tangent follows the curve from position 0 to position 1, so at the start it points
      // into the fillet and has to be reversed.
      if (nearest == 0)
        for (double& c : t)
          c = -c;
      double foot[3] = {0.0, 0.0, 0.0};
      if (!ContinuedFoot(middle, p, t, kFilletContinuationCosine, foot))
        continue;
      Connection connection;
      connect(foot, p, connection);
      // A copy, because the ending fillet's record keeps and later deletes its own position.
      connection.position = new VyrQelTopPositionOnEdge(*ending->positions[nearest]);
      // The order of the operands matters: append must run for strips with any number of sides,
      // while the side is recorded only for three-sided ones and only once the connection has been
      // accepted.
      if (append(connection, foot) && all.size() == 3)
        AddSideWire(side, sideCount, sides);
    }
    if (sideCurve)
      sideCurve->Release();

    // Edges of the neighbouring faces that end inside this side.
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    VyrQelListOfTopologicalObject inside;
    side->GetAllVertices(inside, kActiveExternal);
    VyrQelListOfTopologicalObject sideEdges;
    side->GetCurrentEdges(kCurrentEdges, &sideEdges);
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(inside))
    {
      if (!vertex || vertex == start || vertex == end)
        continue;
      VyrQelListOfTopologicalObject around;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, kActiveExternal, 0);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(around))
      {
        // Leaves out the edges that make up the side itself, so what remains arrives from
        // elsewhere.
        if (!edge || sideEdges.Contains(edge))
          continue;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* last = nullptr;
        edge->GetCurrentVertices(first, last);
        const bool fromStart = first == vertex;
        double t[3] = {0.0, 0.0, 0.0};
        if (FAILED(edge->GetTangentOnTess(vertex, t, kEdgeTangentSampling, 0)))
          continue;
        if (fromStart)
          for (double& c : t)
            c = -c;
        double p[3] = {0.0, 0.0, 0.0};
        vertex->GetCoor(p);
        double foot[3] = {0.0, 0.0, 0.0};
        if (!ContinuedFoot(middle, p, t, kEdgeContinuationCosine, foot))
          continue;
        Connection connection;
        connect(foot, p, connection);
        connection.position = new VyrQelTopPositionOnEdge();
        // The vertex is stored along with the edge, so GetVertexAtPosition later returns it
        // directly and cuts nothing.
        connection.position->Reset(edge, fromStart ? 0.0 : edge->GetLengthOnTess(), vertex);
        append(connection, foot);
      }
    }
  }
  return S_OK;
}

// Runs after ComputeMiddleCurves, whose records supply the middle curves of both the strips and
// the fillets ending on them. The result of each computation is ignored; the filled arrays decide
// whether there is something to store.
HRESULT VyrQelTopFilletRemoval::ComputeSecondaryCurves()
{
  if (_Shapes.IsEmpty())
    return S_FALSE;
  for (const void* item : _Shapes)
  {
    auto* shape = static_cast<VyrQelTopShape*>(const_cast<void*>(item));
    VyrQelArrayOfPtr curves;
    VyrQelArrayOfPtr positions;
    VyrRawColldouble points;
    int sideCount = 0;
    VyrQelTopWire* sides[3] = {nullptr, nullptr, nullptr};
    ComputeSecondaryCurve(shape, curves, positions, points, sideCount, sides);
    ShapeRecord* record = RecordOf(shape);
    if (record && curves.Size() > 0 && positions.Size() > 0 && points.Size() > 0)
    {
      // From here the record holds the pointers, which is why the release loops below are skipped
      // by the continue.
      record->connectionCurves.Append(curves);
      record->connectionPositions.Append(positions);
      for (double c : points)
        record->connectionPoints.Append(c);
      for (int i = 0; i < sideCount; ++i)
        record->AddSide(sides[i]);
      continue;
    }
    for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(curves))
      curve->Release();
    for (VyrQelTopPositionOnEdge* position : VyrTyped<VyrQelTopPositionOnEdge>(positions))
      delete position;
  }
  return S_OK;
}
