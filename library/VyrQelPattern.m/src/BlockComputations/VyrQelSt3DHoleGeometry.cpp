// The geometry of a hole's wall: the kind of its surface and its axis from the CAD faces under it,
// its boundary loops as closed curves, which of them are rims (loops around the axis) and whether a
// rim is regular, the distance between the two rims, and the heights at which the wall is cut so
// that the bands between the cuts hold no hole and no irregular rim.
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrModellerError.h"
#include "VyrPvqSurfaceToCanonic.h"
#include "VyrQel3DHoleCutMark.h"
#include "VyrQel3DHoleLoopGroup.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelSt3DHoleComputation.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "WdnTkCompatCtx.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;  // the double epsilon: below it a direction is none
constexpr double kRimTolerance = 1e-6;              // of the support's scale, on the rims
// 30 degrees, the largest lean of a rim's mean plane that IsIrregular still accepts.
constexpr double kMaxRimTilt = std::numbers::pi / 6.0;
// 75 degrees. A path that turns by 90 degrees at a vertex counts as a sharp corner; the 60-degree
// turn of a regular hexagon does not.
constexpr double kSharpTurn = 5.0 * std::numbers::pi / 12.0;  // away from running straight on
constexpr double kAngleTolerance = 1e-6;
constexpr int kCanonicSkill = 0;

// Null for a null partition or for one whose implementation is not an edge. The callers below test
// the result and do not release it, so it is treated as the partition's own curve.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* edge)
{
  auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  return line ? line->GetCurve() : nullptr;
}

// Abscissas accumulate along the curve, so the last one is its length. A curve without points or
// abscissas counts as length 0.
double LengthOf(const VyrQelTessCurve* curve)
{
  const int n = curve->GetNumberOfPoints();
  return n > 0 && curve->GetAbscissa() ? curve->GetAbscissa()[n - 1] : 0.0;
}

VyrMathPoint PointAt(const VyrQelTessCurve* curve, double abscissa)
{
  int segment = 0;
  double xyz[3] = {};
  curve->GetCoorOnTess(abscissa, segment, xyz);
  return VyrMathPoint(xyz);
}

// Position of the point's foot along the axis. Rims, loops and cut marks are compared by this one
// measure, so the direction and origin must be the same pair throughout a computation.
double HeightOf(const double point[3], const double direction[3], const double origin[3])
{
  double foot[3] = {};
  double height = 0.0;
  VyrQelMath::ProjectPointOnLine(point, origin, direction, foot, &height);
  return height;
}

// The points of a curve, as the caller's array.
std::vector<double> PointsOf(const VyrQelTessCurve* curve)
{
  double* xyz = nullptr;
  const int n = curve->GetCoordinates(xyz);
  // Flat x, y, z triples: 4 points give 12 values, which is why the users of this array divide its
  // size by 3. The clamp keeps a negative count from forming a reversed range.
  std::vector<double> points(xyz, xyz + 3 * std::max(n, 0));
  delete[] xyz;
  return points;
}

bool IsRim(const std::vector<double>& points, const double direction[3], const double origin[3],
           double tolerance)
{
  return !points.empty() && VyrQelMath::IsAMainBoundary(static_cast<int>(points.size() / 3), points.data(),
                                                        origin, direction, tolerance);
}

// The lowest and the highest point of a set of points along the axis; the first one wins a tie.
struct Extent
{
  // The bounds start inverted so that the first point sets both of them. For an empty set they
  // stay inverted and both points stay at zero.
  double lowest = std::numeric_limits<double>::max();
  double lowestPoint[3] = {};
  double highest = -std::numeric_limits<double>::max();
  double highestPoint[3] = {};

  Extent(const std::vector<double>& points, const double direction[3], const double origin[3])
  {
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
    {
      const double height = HeightOf(points.data() + k, direction, origin);
      if (height < lowest)
      {
        lowest = height;
        std::copy_n(points.data() + k, 3, lowestPoint);
      }
      if (height > highest)
      {
        highest = height;
        std::copy_n(points.data() + k, 3, highestPoint);
      }
    }
  }
};

// One boundary loop of the wall: its edge partitions, their orientations and its closed curve.
struct Loop
{
  VyrQelStListOfPartitions edges{10};
  VyrRawCollint orientations;
  VyrQelTessCurve* curve = nullptr;  // one reference
  std::vector<double> points;

  Loop() = default;
  // The destructor gives back the curve's single reference, so a copied Loop would release it
  // twice.
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  ~Loop()
  {
    if (curve)
      curve->Release();
  }
};

// The wall's loops as curves. E_UNEXPECTED without loop, for a loop member that is not an edge
// partition, or for a loop that gives no curve.
HRESULT ReadLoops(VyrIQelStPartition* partition, std::vector<std::unique_ptr<Loop>>& loops)
{
  VyrQelStListOfPartitions contours(10);
  int* starts = nullptr;
  const int nbLoops = partition->GetContours(contours, starts, 0);
  // Takes over the array of loop starts, so that the early returns below free it as well.
  const std::unique_ptr<int[]> release(starts);
  if (nbLoops <= 0 || !starts)
    return E_UNEXPECTED;
  // The contour list holds the fathers that are not vertices, in the fathers' order.
  std::vector<int> orientationOf;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = partition->GetFathers(nbFathers);
  for (unsigned int i = 0; fathers && i < nbFathers; ++i)
    if (fathers[i] && fathers[i]->GetDimension() != 0)
      orientationOf.push_back(partition->GetFatherOrientation(i));
  for (int l = 0; l < nbLoops; ++l)
  {
    auto loop = std::make_unique<Loop>();
    // Loop l covers the contour entries from starts[l] up to, but not including, starts[l + 1].
    // With starts 0, 4, 6 the first loop has entries 0 to 3 and the second has 4 and 5.
    for (int k = starts[l]; k < starts[l + 1]; ++k)
    {
      VyrIQelStPartition* edge = contours[k];
      // An index beyond the collected orientations means that the contour list and the fathers do
      // not correspond; pairing them anyway would turn edges the wrong way.
      if (!edge || edge->GetDimension() != 1 || k >= static_cast<int>(orientationOf.size()))
        return E_UNEXPECTED;
      loop->edges.Add(edge);
      loop->orientations.Append(orientationOf[static_cast<std::size_t>(k)]);
    }
    if (FAILED(VyrQelSt3DHoleComputation::CreateLoopCurve(loop->edges, loop->orientations, loop->curve)) ||
        !loop->curve || !loop->curve->IsClose())
      return E_UNEXPECTED;
    loop->points = PointsOf(loop->curve);
    loops.push_back(std::move(loop));
  }
  return S_OK;
}

// What GetSurfaceType and ComputeAxis read of the wall: the support and the tess faces under it.
HRESULT WallFaces(VyrIQelStPartition* partition, VyrQelTessSupport*& support, int& count,
                  VyrQelTessFace**& faces)
{
  // The outputs can be relied on after S_OK only: there is then a support, at least one face entry
  // and a non-null array. Single entries may still be null, so both callers test them.
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() != 2)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = partition->GetStudio();
  support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  auto* surface = dynamic_cast<VyrQelTessSurface*>(partition->GetGeometry());
  count = 0;
  faces = nullptr;
  if (!surface || FAILED(surface->GetTessFaces(count, faces)) || count <= 0 || !faces)
    return E_UNEXPECTED;
  return S_OK;
}

// The surface of a CAD face as it is to be classified: its elementary form when the modeller finds
// one, else the surface itself. `form` keeps the canonical surface alive.
VyrSurface* ClassifiedSurface(VyrSurface* surface, std::unique_ptr<VyrSurface>& form)
{
  // An elementary surface needs no search; form then stays empty and the face keeps its own
  // surface.
  if (!surface || surface->IsAKindOf("VyrElementarySurface"))
    return surface;
  VyrSoftwareConfiguration_var configuration;
  configuration.Attach(VyrQelWdnServices::GetSoftwareConfiguration());
  form.reset(VyrQelSt3DHoleComputation::GetCanonicSurface(surface, configuration.Get()));
  return form ? form.get() : surface;
}
}  // namespace

// Asks the modeller for an elementary equivalent of the surface, within the factory's resolution.
// The caller owns the result. Null is an ordinary answer, which ClassifiedSurface meets by falling
// back on the surface it was given.
VyrSurface* VyrQelSt3DHoleComputation::GetCanonicSurface(VyrSurface* surface,
                                                         VyrSoftwareConfiguration* configuration)
{
  if (!surface)
    return nullptr;
  VyrGeoFactory* factory = surface->GetFactory();
  const double tolerance = factory ? factory->GetResolution() : 0.0;
  VyrSoftwareConfiguration_var held;
  if (configuration)
    held = configuration;
  else
    held.Attach(new VyrSoftwareConfiguration());
  const std::unique_ptr<VyrPvqSurfaceToCanonic> search =
      VyrPvqCreateSurfaceToCanonic(factory, held.Get(), surface, tolerance, kCanonicSkill);
  if (!search)
    return nullptr;
  // The five forms searched are the kinds that GetSurfaceType tells apart; a new kind there needs
  // its search enabled here to be found on non-elementary surfaces.
  search->SetPlaneSearch();
  search->SetCylinderSearch();
  search->SetConeSearch();
  search->SetSphereSearch();
  search->SetTorusSearch();
  search->SetFaceLimitsOnly();
  search->SetDeviationCheck();
  {
    // The inner block ends this context once the search has run, before the result is read.
    const WdnTkCompatCtx frame(held.Get());
    try
    {
      search->Run();
    }
    catch (VyrModellerError& error)
    {
      // The kernel could not analyse the surface: it has no canonical form here.
      error.Flush();
      return nullptr;
    }
  }
  const VyrSurLimits limits;
  // Gives up ownership to the caller; ClassifiedSurface puts the pointer straight into its
  // unique_ptr.
  return search->GetResult(limits).release();
}

// Classifies the faces in turn, a later face replacing the answer of an earlier one unless the
// loop stops first. The output is set to OtherSurface before anything can fail, so it is defined
// on error too.
HRESULT VyrQelSt3DHoleComputation::GetSurfaceType(VyrIQelStPartition* partition, int& type)
{
  type = OtherSurface;
  VyrQelTessSupport* support = nullptr;
  int count = 0;
  VyrQelTessFace** faces = nullptr;
  VYR_TRY(WallFaces(partition, support, count, faces));
  bool anyCylinder = false;
  for (int i = 0; i < count; ++i)
  {
    // A missing CAD face makes the classification fail, whereas ComputeAxis passes over such a
    // face and looks at the next.
    VyrFace* face = faces[i] ? faces[i]->GetFace() : nullptr;
    if (!face)
      return E_UNEXPECTED;
    std::unique_ptr<VyrSurface> form;
    const VyrSurface* surface = ClassifiedSurface(face->GetSurface(), form);
    if (!surface)
      continue;
    if (surface->IsATypeOf(kVyrPlaneType))
      type = Plane;
    else if (surface->IsATypeOf(kVyrCylinderType))
    {
      type = Cylinder;
      anyCylinder = true;
    }
    else if (surface->IsATypeOf(kVyrConeType))
      type = Cone;
    else if (surface->IsATypeOf(kVyrSphereType))
      type = Sphere;
    else if (surface->IsATypeOf(kVyrTorusType))
      type = Torus;
    // A sphere, or a kind none of these, decides at once.
    if (type < Cone)
      return S_OK;
  }
  // One cylinder outweighs the faces read after it: a cylinder followed by a cone answers
  // Cylinder.
  if (anyCylinder)
    type = Cylinder;
  return S_OK;
}

// Takes the axis of the first usable cylinder, or failing that the last usable cone. S_OK does not
// mean that an axis was found: the caller must pass a zeroed direction and test its norm
// afterwards, as ComputeRimDistances does.
HRESULT VyrQelSt3DHoleComputation::ComputeAxis(VyrIQelStPartition* partition, double direction[3],
                                               double origin[3])
{
  VyrQelTessSupport* support = nullptr;
  int count = 0;
  VyrQelTessFace** faces = nullptr;
  VYR_TRY(WallFaces(partition, support, count, faces));
  const VyrMathTransformation* transformation = support->GetTransformation();
  for (int i = 0; i < count; ++i)
  {
    VyrFace* face = faces[i] ? faces[i]->GetFace() : nullptr;
    if (!face)
      continue;
    std::unique_ptr<VyrSurface> form;
    const VyrSurface* surface = ClassifiedSurface(face->GetSurface(), form);
    const bool cylinder = surface && surface->IsATypeOf(kVyrCylinderType);
    if (!surface || (!cylinder && !surface->IsATypeOf(kVyrConeType)))
      continue;
    double axisOrigin[3] = {};
    double axisDirection[3] = {};
    double radius = 0.0;
    if (!surface->GetAxis(axisOrigin, axisDirection, radius))
      continue;
    // The axis comes from the CAD surface, while the mesh points it will be compared with lie on
    // the support, so the support's transformation is applied to it first.
    if (transformation)
    {
      transformation->ApplyToPoint(axisOrigin, axisOrigin);
      transformation->ApplyToVector(axisDirection, axisDirection);
    }
    // Done after the transformation, which may change the vector's length. Heights and mark
    // offsets rely on a direction of length 1.
    VyrQelMath::Normalize(axisDirection);
    std::copy_n(axisDirection, 3, direction);
    if (VyrMathVector(direction).SquareNorm() >= kEpsilon)
    {
      std::copy_n(axisOrigin, 3, origin);
      // A cone's axis may still give way to a later face's.
      if (cylinder)
        break;
    }
  }
  return S_OK;
}

// Joins the edge curves in list order, each run forwards for 1 and backwards for -1. On success
// the caller holds one reference and must release it; on failure curve is null.
HRESULT VyrQelSt3DHoleComputation::CreateLoopCurve(VyrQelStListOfPartitions& edges,
                                                   VyrRawCollint orientations, VyrQelTessCurve*& curve)
{
  curve = nullptr;
  const int n = edges.GetNumberOf();
  if (n < 1 || orientations.Size() != n)
    return E_INVALIDARG;
  std::vector<VyrQelTessCurve*> pieces;
  std::vector<int> ways;
  for (int k = 0; k < n; ++k)
  {
    VyrQelTessCurve* piece = CurveOf(edges[k]);
    // The orientation list counts from 1 and the edge list from 0, hence the shift.
    const int way = orientations[k + 1];
    if (!piece || (way != 1 && way != -1))
      return E_UNEXPECTED;
    pieces.push_back(piece);
    ways.push_back(way);
  }
  curve = new VyrQelTessCurve(n, pieces.data(), ways.data());
  curve->SetClose();
  return S_OK;
}

// Looks at each vertex where one edge of the loop passes to the next and measures the angle there
// between two points about a mesh size away. Measuring at that distance judges the corner as the
// mesh will see it, not by the tessellation's first small segment.
HRESULT VyrQelSt3DHoleComputation::CountSharpCorners(VyrQelStListOfPartitions& edges,
                                                     VyrRawCollint& orientations, const double direction[3],
                                                     const double origin[3], double meshSize, int& count)
{
  const int n = edges.GetNumberOf();
  if (n < 1 || orientations.Size() != n)
    return E_INVALIDARG;
  count = 0;
  // A loop of one edge has no passage between two edges, so it counts as having no corner.
  if (n == 1)
    return S_OK;
  for (int i = 0; i < n; ++i)
  {
    VyrIQelStPartition* edge = edges[i];
    // The last edge is followed by the first: with 4 edges, i = 3 gives edge 0, whose orientation
    // sits at position 1.
    VyrIQelStPartition* next = edges[(i + 1) % n];
    const int way = orientations[i + 1];
    const int nextWay = orientations[(i + 1) % n + 1];
    if ((way != 1 && way != -1) || (nextWay != 1 && nextWay != -1))
      return E_UNEXPECTED;
    double endAbscissa = 0.0;
    double startAbscissa = 0.0;
    // The end of this edge and the start of the next must be the same vertex partition. This
    // refuses lists that are out of order or carry a wrong orientation.
    VyrIQelStPartition* end = VyrQelStPartitioningServices::GetExtremity(edge, way, 1, endAbscissa);
    VyrIQelStPartition* start = VyrQelStPartitioningServices::GetExtremity(next, nextWay, -1, startAbscissa);
    const VyrQelTessCurve* curve = CurveOf(edge);
    const VyrQelTessCurve* nextCurve = CurveOf(next);
    if (!end || end != start || !curve || !nextCurve)
      return E_UNEXPECTED;
    // V and a point at the mesh size from it on each side, or the other end of a shorter edge.
    const double length = LengthOf(curve);
    const double nextLength = LengthOf(nextCurve);
    const VyrMathPoint V = PointAt(curve, endAbscissa);
    // A lies on this edge, back from V. For length 10 and mesh size 2 it is at abscissa 8 when the
    // edge runs forwards, and at 2 when it runs backwards, since V is then at 0.
    const VyrMathPoint A =
        PointAt(curve, way > 0 ? std::max(0.0, length - meshSize) : std::min(length, meshSize));
    // B lies on the next edge, onwards from V, so the two cases are mirrored: abscissa 2 forwards,
    // the length less 2 backwards.
    const VyrMathPoint B = PointAt(nextCurve, nextWay > 0 ? std::min(nextLength, meshSize)
                                                          : std::max(0.0, nextLength - meshSize));
    double foot[3] = {};
    VyrQelMath::ProjectPointOnLine(V.Data(), origin, direction, foot);
    // Points from the vertex to its foot on the axis, which gives the angle below a reference
    // normal across the wall.
    VyrMathVector normal = VyrMathPoint(foot) - V;
    VyrQelMath::Normalize(normal);
    const double angle = VyrQelMath::GetAngle(V.Data(), B.Data(), A.Data(), normal.Data(), kAngleTolerance) *
                         std::numbers::pi / 180.0;
    // Running straight on gives an angle of pi and a difference of 0. Angles of 90 and 270 degrees
    // both differ by 90, over the limit of 75, so corners to either side count; 120 degrees
    // differs by 60 and does not.
    if (std::fabs(std::numbers::pi - angle) > kSharpTurn)
      ++count;
  }
  return S_OK;
}

// The smallest distance between points of the two rims, looking for each point of the first only
// at the stretch of the second that lies across from it. Distances run from point to point, not to
// the segments between them. The output is written on success only.
HRESULT VyrQelSt3DHoleComputation::ComputeRimDistances(VyrIQelStPartition* partition, double& minimum)
{
  if (!partition || partition->GetDimension() != 2)
    return E_UNEXPECTED;
  VyrIQelStudio* studio = partition->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  const double tolerance = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) * kRimTolerance;
  double direction[3] = {};
  double origin[3] = {};
  if (FAILED(ComputeAxis(partition, direction, origin)) || VyrMathVector(direction).SquareNorm() < kEpsilon)
    return VYR_FAIL("the wall has no axis");

  std::vector<std::unique_ptr<Loop>> loops;
  VYR_TRY(ReadLoops(partition, loops));
  // These point into the loops read above, which must therefore live until the end of the
  // function.
  std::vector<const std::vector<double>*> rims;
  for (const auto& loop : loops)
    if (IsRim(loop->points, direction, origin, tolerance))
      rims.push_back(&loop->points);
  if (rims.size() != 2)
    return VYR_FAIL("the wall has not two rims");
  const std::vector<double>& first = *rims[0];
  const std::vector<double>& second = *rims[1];
  const int N0 = static_cast<int>(first.size() / 3);
  const int N1 = static_cast<int>(second.size() / 3);
  if (N0 == 0 || N1 == 0)
    return VYR_FAIL("a rim has no point");
  const auto P = [&first](int i) { return VyrMathPoint(first.data() + 3 * i); };
  // Wraps in both directions, because the window runs below 0 as well as past the end. With N1 =
  // 10, j = -3 gives point 7; a single remainder would leave -3.
  const auto Q = [&second, N1](int j) { return VyrMathPoint(second.data() + 3 * (((j % N1) + N1) % N1)); };
  // The vector from the axis to the point, square to the axis.
  const auto side = [&](const VyrMathPoint& x) {
    double foot[3] = {};
    VyrQelMath::ProjectPointOnLine(x.Data(), origin, direction, foot);
    return x - VyrMathPoint(foot);
  };

  // Where the second rim passes the plane through the axis and the first rim's first point.
  const int window = 1 + static_cast<int>(0.15 * N1);
  const VyrMathVector radial = side(P(0));
  // Normal to the plane through the axis and P(0); its product with a point taken from the origin
  // changes sign where the second rim crosses that plane.
  const VyrMathVector across = VyrMathVector(direction) ^ radial;
  const auto signedDistance = [&](int j) { return across * (Q(j) - VyrMathPoint(origin)); };
  int start = 0;
  for (int j = 1; j < N1; ++j)
  {
    // Set before the test, so that without a hit start ends at N1 - 1. That point borders the step
    // from the last point back to the first, which the loop does not test itself.
    start = j;
    const double here = signedDistance(j);
    const bool crosses = here == 0.0 || here * signedDistance(j - 1) < 0.0;
    // The plane also meets the rim half a turn away. The positive product with radial keeps the
    // crossing on the same side as P(0).
    if (crosses && side(Q(j)) * radial > 0.0)
      break;
  }

  // Each point of the first rim against a window of the second that moves along with it. The two
  // rims of a wall usually run in opposite senses about the axis, as the loops of one face do: the
  // window then walks the second rim backwards to stay across from the point.
  const auto sense = [&](const std::vector<double>& rim) {
    const int n = static_cast<int>(rim.size() / 3);
    double turn = 0.0;
    for (int j = 0; j < n; ++j)
    {
      const VyrMathVector a = side(VyrMathPoint(rim.data() + 3 * j));
      const VyrMathVector b = side(VyrMathPoint(rim.data() + 3 * ((j + 1) % n)));
      // Sums the signed areas swept about the axis, so the sign of the total tells the sense in
      // which the rim runs. Single steps may go back without spoiling it.
      turn += (a ^ b) * VyrMathVector(direction);
    }
    return turn;
  };
  const int way = sense(first) * sense(second) < 0.0 ? -1 : 1;
  double smallest = std::numeric_limits<double>::max();
  for (int i = 0; i < N0; ++i)
  {
    // Scales the position on the first rim to the second's point count. With N0 = 20 and N1 = 40,
    // i = 5 moves the window by 10 points, forwards or backwards according to way.
    const int k = start + way * static_cast<int>(std::lround(static_cast<double>(i) * N1 / N0));
    for (int j = k - window; j <= k + window - 1; ++j)
      smallest = std::min(smallest, P(i).DistanceTo(Q(j)));
  }
  minimum = smallest;
  return S_OK;
}

// Moves the curves of b into a when their height ranges are close enough. S_OK is also the answer
// when nothing is merged; an emptied b is the sign that it was.
HRESULT VyrQelSt3DHoleComputation::MergeGroup(VyrQel3DHoleLoopGroup* a, VyrQel3DHoleLoopGroup* b,
                                              double tolerance)
{
  if (!a || !b || tolerance < kEpsilon)
    return E_UNEXPECTED;
  // The smaller distance between the top of one range and the bottom of the other. With a
  // tolerance of 1, ranges 0 to 2 and 4 to 6 give 2 and merge; with 6 to 8 it is 4 and they stay
  // apart.
  const double d =
      std::min(std::fabs(a->HighestHeight - b->LowestHeight), std::fabs(b->HighestHeight - a->LowestHeight));
  // Covers ranges that largely coincide, where d is big: 0 to 10 and 1 to 11 give d = 9, more than
  // the 1 between their bottoms and between their tops, so they merge.
  const bool overlap =
      d > std::fabs(a->LowestHeight - b->LowestHeight) && d > std::fabs(a->HighestHeight - b->HighestHeight);
  if (!overlap && d >= 3.0 * tolerance)
    return S_OK;
  for (void* curve : b->Curves)
    a->Curves.Append(curve);
  // Emptied without releasing the curves, which a now lists. MergeGroups deletes groups whose list
  // is empty.
  b->Curves.RemoveAll();
  if (b->HighestHeight > a->HighestHeight)
  {
    a->HighestHeight = b->HighestHeight;
    std::copy_n(b->HighestPoint, 3, a->HighestPoint);
  }
  if (b->LowestHeight < a->LowestHeight)
  {
    a->LowestHeight = b->LowestHeight;
    std::copy_n(b->LowestPoint, 3, a->LowestPoint);
  }
  return S_OK;
}

HRESULT VyrQelSt3DHoleComputation::MergeGroups(VyrQelArrayOfPtr& groups, double tolerance)
{
  if (groups.Size() == 0)
    return E_UNEXPECTED;
  int before = 0;
  // A merge widens a group, which can bring it near one it was already compared with. With a
  // tolerance of 1, ranges 0 to 2, 7 to 9 and 4 to 6 need two passes: the first makes 0 to 6, the
  // second takes in 7 to 9. A pass that removes no group ends the loop.
  do
  {
    before = groups.Size();
    for (int i = 1; i <= groups.Size(); ++i)
      for (int j = i + 1; j <= groups.Size(); ++j)
      {
        auto* a = static_cast<VyrQel3DHoleLoopGroup*>(groups[i]);
        auto* b = static_cast<VyrQel3DHoleLoopGroup*>(groups[j]);
        if (a->Curves.Size() > 0 && b->Curves.Size() > 0)
          VYR_TRY(MergeGroup(a, b, tolerance));
      }
    // Runs backwards because a removal shifts the positions after it.
    for (int i = groups.Size(); i >= 1; --i)
      if (auto* group = static_cast<VyrQel3DHoleLoopGroup*>(groups[i]); group->Curves.Size() == 0)
      {
        delete group;
        groups.RemovePosition(i);
      }
  } while (groups.Size() != before);
  return S_OK;
}

namespace
{
// The steps of ComputeCircularCurves over the state they share.
class CutMarks
{
public:
  // Direction, origin, status and marks are kept by address, not copied, so the caller's variables
  // must outlive this object.
  CutMarks(VyrIQelStPartition* partition, const double direction[3], const double origin[3], double meshSize,
           double tolerance, int& status, VyrQelArrayOfPtr& marks)
      : _partition(partition),
        _direction(direction),
        _origin(origin),
        _h(meshSize),
        _tolerance(tolerance),
        _status(status),
        _marks(marks)
  {}
  // The destructor deletes the groups, so a copy would delete them a second time.
  CutMarks(const CutMarks&) = delete;
  CutMarks& operator=(const CutMarks&) = delete;
  ~CutMarks()
  {
    for (VyrQel3DHoleLoopGroup* group : VyrTyped<VyrQel3DHoleLoopGroup>(_groups))
      delete group;
  }

  // Sorts the loops, then decides whether the wall is tall enough to be cut, and only then places
  // marks. S_OK with no mark is a valid answer: VyrQelSt3DHoleComputation::Compute then makes the
  // whole wall a free block.
  HRESULT Compute()
  {
    VYR_TRY(ClassifyLoops());
    if (_rims.size() != 2)
      return E_UNEXPECTED;
    if (_status == VyrQelSt3DHoleComputation::NotPlainRims)
      return S_OK;
    // Two regular rims and nothing between them need no cut. A ClassifyOnly call that gets this
    // far leaves here with its status unchanged, since an irregular rim or another loop would have
    // changed it.
    if (_others.empty() && !_lower.irregular && !_upper.irregular)
      return S_OK;

    // Height between the top of the lower rim and the bottom of the upper one, negative when their
    // ranges overlap. It serves the trace only; the decision rests on minH.
    const double deltaH = _upperBottom - _lowerTop;
    double minH = 0.0;
    const HRESULT distances = VyrQelSt3DHoleComputation::ComputeRimDistances(_partition, minH);
    // Without the distance between the rims the wall cannot be judged: it stays one free block.
    if (FAILED(distances))
      return distances;
    if (deltaH < 0.0)
      VyrQelTraceServices::_Print->TraPrint("deltaH = %f, minH = %f \n ", deltaH, minH);
    const bool oneIrregular = _lower.irregular != _upper.irregular;
    // Room for the bands, in mesh sizes: 2 when a single irregular rim is the sole obstacle,
    // otherwise 3. For a mesh size of 2 the rims must be at least 4 or 6 apart; below that the
    // wall is left without marks.
    const double limit = (_others.empty() && oneIrregular ? 2.0 : 3.0) * _h;
    if (minH >= limit && limit > deltaH)
      VyrQelTraceServices::_Print->TraPrint("deltaH = %f, minH = %f \n ", deltaH, minH);
    if (minH < limit)
      return S_OK;

    HRESULT result = distances;
    if (!_others.empty())
    {
      result = GroupOtherLoops();
      if (FAILED(result))
        return result;
    }
    PlaceMarks();
    VYR_TRY(CheckChain());
    return result;
  }

private:
  struct Rim
  {
    const Loop* loop = nullptr;
    bool irregular = false;
  };

  // Splits the loops into rims and others and finds which rim is the upper one. With ClassifyOnly
  // the walk stops at the first loop that is not a regular rim, so the lists may then be
  // incomplete.
  HRESULT ClassifyLoops()
  {
    VYR_TRY(ReadLoops(_partition, _loops));
    double highestBottom = -std::numeric_limits<double>::max();
    double lowestTop = std::numeric_limits<double>::max();
    for (const auto& loop : _loops)
    {
      if (!IsRim(loop->points, _direction, _origin, _tolerance))
      {
        _others.push_back(loop.get());
        if (_status == VyrQelSt3DHoleComputation::ClassifyOnly)
        {
          _status = VyrQelSt3DHoleComputation::NotPlainRims;
          return S_OK;
        }
        continue;
      }
      const Extent extent(loop->points, _direction, _origin);
      Rim rim{loop.get(), false};
      _rims.push_back(rim);
      // The lower rim's top is the smallest of the rims' highest heights, and the upper rim's
      // bottom the largest of their lowest. Rims from 0 to 1 and from 9 to 10 give 1 and 9,
      // whichever is read first.
      if (extent.highest < lowestTop)
      {
        lowestTop = extent.highest;
        _lowerTop = extent.highest;
        std::copy_n(extent.highestPoint, 3, _lowerTopPoint);
      }
      if (extent.lowest > highestBottom)
      {
        highestBottom = extent.lowest;
        _upperBottom = extent.lowest;
        std::copy_n(extent.lowestPoint, 3, _upperBottomPoint);
        // The rim was appended just above, so its index is the size less one.
        _upperIndex = static_cast<int>(_rims.size()) - 1;
      }
      _rims.back().irregular = IsIrregular(*loop);
      if (_rims.back().irregular && _status == VyrQelSt3DHoleComputation::ClassifyOnly)
      {
        _status = VyrQelSt3DHoleComputation::NotPlainRims;
        return S_OK;
      }
    }
    if (_rims.size() == 2)
    {
      _upper = _rims[static_cast<std::size_t>(_upperIndex)];
      // With exactly two rims, 1 - _upperIndex is the index of the other.
      _lower = _rims[static_cast<std::size_t>(1 - _upperIndex)];
    }
    return S_OK;
  }

  // A rim with a sharp corner, or whose mean plane leans more than 30 degrees off the axis.
  bool IsIrregular(const Loop& loop) const
  {
    int sharp = 0;
    VyrRawCollint orientations = loop.orientations;
    // A failed corner count does not make the rim irregular by itself; the mean plane then
    // decides.
    if (SUCCEEDED(VyrQelSt3DHoleComputation::CountSharpCorners(const_cast<Loop&>(loop).edges, orientations,
                                                               _direction, _origin, _h, sharp)) &&
        sharp > 0)
      return true;
    VyrMathPlane plane;
    if (FAILED(VyrQelMath::ComputeMeanPlane(static_cast<int>(loop.points.size() / 3), loop.points.data(),
                                            nullptr, plane, nullptr)))
      return true;  // a rim without a plane is no circle to map rows from
    VyrMathVector normal = plane.GetNormal();
    VyrQelMath::Normalize(normal);
    // The absolute value makes the sense of the normal irrelevant. The cap keeps a product rounded
    // just above 1 from making acos return NaN.
    const double cosine = std::min(1.0, std::fabs(normal * VyrMathVector(_direction)));
    // A cosine of 0.9 is a lean of about 26 degrees and passes; 0.8 is about 37 degrees and makes
    // the rim irregular.
    return std::acos(cosine) > kMaxRimTilt;
  }

  // The loops through the wall, gathered where their heights overlap, lowest group first.
  HRESULT GroupOtherLoops()
  {
    for (const Loop* loop : _others)
    {
      const Extent extent(loop->points, _direction, _origin);
      auto* group = new VyrQel3DHoleLoopGroup();
      // The group lists the curve without a reference of its own; the Loop in _loops keeps it
      // alive.
      group->Curves.Append(loop->curve);
      group->LowestHeight = extent.lowest;
      std::copy_n(extent.lowestPoint, 3, group->LowestPoint);
      group->HighestHeight = extent.highest;
      std::copy_n(extent.highestPoint, 3, group->HighestPoint);
      _groups.Append(group);
    }
    // The mesh size is the merge tolerance, so groups less than 3 mesh sizes apart become one.
    // Between groups left apart, PlaceMarks cuts one mesh size off each, which leaves a mapped
    // band at least one mesh size high.
    const HRESULT merged = VyrQelSt3DHoleComputation::MergeGroups(_groups, _h);
    // The comparison looks reversed, but since j runs over the full list for every i, the result
    // is in ascending order. Groups at 5 to 6 and 1 to 2 are swapped once, at i = 2, j = 1; if
    // already in order they are swapped and swapped back. Starting j at i + 1 would break this.
    for (int i = 1; i <= _groups.Size(); ++i)
      for (int j = 1; j <= _groups.Size(); ++j)
        if (Group(i)->HighestHeight < Group(j)->LowestHeight)
          std::swap(_groups[i], _groups[j]);
    return merged;
  }

  VyrQel3DHoleLoopGroup* Group(int i) const { return static_cast<VyrQel3DHoleLoopGroup*>(_groups[i]); }

  void AddMark(const double point[3], double offset, int lower, int upper)
  {
    // The mark belongs to the caller's array, which outlives this object; whoever empties the
    // array must delete it.
    auto* mark = new VyrQel3DHoleCutMark();
    // Shifts the point along the axis; as the direction has length 1, offset is a true distance.
    for (int c = 0; c < 3; ++c)
      mark->Point[c] = point[c] + offset * _direction[c];
    mark->LowerType = lower;
    mark->UpperType = upper;
    _marks.Append(mark);
  }

  // Free blocks around the groups and along irregular rims, mapped bands between them.
  void PlaceMarks()
  {
    // Marks must be appended from the bottom up, because the cutter takes the first one and leaves
    // the part above it for the next. With mesh size 1, regular rims at 0 and 10 and a group from
    // 4 to 6, the marks fall at 3 and 7: mapped, free, mapped.
    constexpr int kMapped = VyrQelSt3DHoleComputation::MappedBand;
    constexpr int kFree = VyrQelSt3DHoleComputation::FreeBlock;
    const int count = _groups.Size();
    const double above = _h;
    const double below = -_h;
    // The height left between the lower rim and the lowest group. Without groups it is 0 and
    // unused, as the tests below look at count first.
    const double lowMargin = count > 0 ? Group(1)->LowestHeight - _lowerTop : 0.0;
    const double highMargin = count > 0 ? _upperBottom - Group(count)->HighestHeight : 0.0;
    // The free block along an irregular rim is one mesh size high. If a group lies within 3 mesh
    // sizes of the rim, neither this mark nor the next is placed, and one free block covers both.
    if (_lower.irregular && (count == 0 || lowMargin > 3.0 * _h))
      AddMark(_lowerTopPoint, above, kFree, kMapped);
    // An irregular rim has already used one mesh size of the margin, hence the higher limit. With
    // mesh size 1 and a margin of 4, the marks lie 1 and 3 above the rim and leave a mapped band
    // of 2. A regular rim needs a margin above 1.5.
    if (count > 0 && lowMargin > (_lower.irregular ? 3.0 : 1.5) * _h)
      AddMark(Group(1)->LowestPoint, below, kMapped, kFree);
    for (int g = 1; g < count; ++g)
    {
      AddMark(Group(g)->HighestPoint, above, kFree, kMapped);
      AddMark(Group(g + 1)->LowestPoint, below, kMapped, kFree);
    }
    // Mirrors the lower end: first the mark above the last group, then the one below an irregular
    // upper rim, to keep the marks in rising order.
    if (count > 0 && highMargin > (_upper.irregular ? 3.0 : 1.5) * _h)
      AddMark(Group(count)->HighestPoint, above, kFree, kMapped);
    if (_upper.irregular && (count == 0 || highMargin > 3.0 * _h))
      AddMark(_upperBottomPoint, below, kMapped, kFree);
  }

  // Each mark must start the block type that the one before it ends.
  HRESULT CheckChain()
  {
    // Positions count from 1, so the last pair is Size() - 1 and Size(). A list of no mark or one
    // mark passes.
    for (int i = 1; i < _marks.Size(); ++i)
      if (static_cast<VyrQel3DHoleCutMark*>(_marks[i])->UpperType !=
          static_cast<VyrQel3DHoleCutMark*>(_marks[i + 1])->LowerType)
      {
        for (VyrQel3DHoleCutMark* mark : VyrTyped<VyrQel3DHoleCutMark>(_marks))
          delete mark;
        // The caller sees an empty list along with the failure, so no cut is made from an
        // inconsistent set.
        _marks.RemoveAll();
        return VYR_FAIL("the cut marks do not chain their block types");
      }
    return S_OK;
  }

  VyrIQelStPartition* _partition;
  const double* _direction;
  const double* _origin;
  double _h;
  double _tolerance;
  int& _status;
  VyrQelArrayOfPtr& _marks;

  // Owns the curves and points to which the rims, the other loops and the groups refer. Holding
  // the loops by pointer keeps their addresses fixed when the vector grows.
  std::vector<std::unique_ptr<Loop>> _loops;
  std::vector<Rim> _rims;
  std::vector<const Loop*> _others;
  Rim _lower;
  Rim _upper;
  int _upperIndex = 0;
  double _lowerTop = 0.0;
  double _lowerTopPoint[3] = {};
  double _upperBottom = 0.0;
  double _upperBottomPoint[3] = {};
  VyrQelArrayOfPtr _groups;
};
}  // namespace

// Entry point for the cut marks. The status is both input and output: it selects marking or
// classifying, and comes back as NotPlainRims when classifying meets an irregular rim or another
// loop.
HRESULT VyrQelSt3DHoleComputation::ComputeCircularCurves(VyrIQelStPartition* partition,
                                                         const double direction[3], const double origin[3],
                                                         double meshSize, double tolerance, int& status,
                                                         VyrQelArrayOfPtr& marks)
{
  if (!partition || !direction || !origin || meshSize < kEpsilon || status > ClassifyOnly ||
      status < ComputeMarks)
    return E_INVALIDARG;
  // Marks from an earlier call are deleted first, so the array must hold marks created with new,
  // or be empty.
  for (VyrQel3DHoleCutMark* mark : VyrTyped<VyrQel3DHoleCutMark>(marks))
    delete mark;
  marks.RemoveAll();
  CutMarks steps(partition, direction, origin, meshSize, tolerance, status, marks);
  return steps.Compute();
}
