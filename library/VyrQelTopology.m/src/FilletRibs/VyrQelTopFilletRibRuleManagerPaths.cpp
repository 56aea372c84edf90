// The split paths across a fillet-rib domain: the candidates between the paired points of the two
// main sides, their pruning near a tip, their order and orientation, the choice of the split path
// with its internal point, and the points and curves that a feature carries.

#include "VyrQelTopFilletRibRuleManager.h"

#include "VyrIQelTopologyVisuDebug.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTop0DPointOnSupport.h"
#include "VyrQelTop1DPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTopFilletRibTrace.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace
{
// Multiplied by _MinMeshSize, this bounds both the distance from the tip to the path's middle and
// the path's length.
constexpr double kNearTipRatio = 1.2;      // of the minimum size: a path this near the tip, or this short, goes
constexpr double kNearVertexRatio = 1.1;   // of the minimum size: a path end this near a vertex touches it
// Deliberately measured against _MeshSize, unlike the two ratios above, which go with
// _MinMeshSize.
constexpr double kSearchRatio = 1.5;       // of the mesh size: how far from the tip a split path is looked for
constexpr int kPathColour = 243;
constexpr int kCurveColour = 247;

// Takes the point at half the path's length rather than the middle entry of its points, so uneven
// spacing of the points does not shift it. The path must not be null.
void Middle(const VyrQelTessCurve* path, double xyz[3])
{
  int segment = 0;
  path->GetCoorOnTess(0.5 * path->GetLength(-1), segment, xyz);
}

double DistanceToPath(const double point[3], const VyrQelTessCurve* path)
{
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  path->ClosestPoint(point, closest, s, d);
  return d;
}

// The walk order over the entries: from the first when direction is not -1, else from the last.
std::vector<int> WalkOrder(int n, int direction)
{
  // For n = 4, direction -1 gives 3, 2, 1, 0, while 1 and also 0 give 0, 1, 2, 3.
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    order[static_cast<std::size_t>(i)] = direction == -1 ? n - 1 - i : i;
  return order;
}
}  // namespace

// Returns a new point that the caller must delete. The coordinates are set first because the point
// is then located on the support from them.
VyrQel2DPointOnSupport* VyrQelTopFilletRibRuleManager::NewPointOnSupport(const double xyz[3]) const
{
  auto* point = new VyrQel2DPointOnSupport(_TessSupport, nullptr);
  point->SetCoordinates(xyz);
  point->LocateOnSupport(nullptr, 0);
  return point;
}

// Falls back to a scale of 1 when the manager has no tessellated support.
double VyrQelTopFilletRibRuleManager::ModelScale() const
{
  return _TessSupport ? VyrTolerance::ConvertScaleCategoryToScale(_TessSupport->GetScale()) : 1.0;
}

// Joins the points of the two lists pair by pair with a path on the support. Both lists hold x, y,
// z triples and must have the same size. The set is cleared without freeing what it held, so pass
// an empty one or call ReleasePathInfos first. The caller then owns the contents and frees them
// with ReleasePathInfos.
HRESULT VyrQelTopFilletRibRuleManager::BuildPathFromPoints(const VyrRawColldouble& first,
                                                           const VyrRawColldouble& second, PathSet& set)
{
  set.starts.clear();
  set.ends.clear();
  set.paths.clear();
  if (first.Size() < 3 || first.Size() != second.Size() || !_TessSupport)
    return E_FAIL;
  // The pass at i = 3 reads entries 4, 5 and 6, the second point. The bound also drops an
  // incomplete triple at the end: with 7 values, i = 6 is not entered.
  for (int i = 0; i + 2 < first.Size(); i += 3)
  {
    // The lists are one-based.
    const double a[3] = {first[i + 1], first[i + 2], first[i + 3]};
    const double b[3] = {second[i + 1], second[i + 2], second[i + 3]};
    VyrQel2DPointOnSupport* start = NewPointOnSupport(a);
    VyrQel2DPointOnSupport* end = NewPointOnSupport(b);
    VyrQelTessCurve* path = start->ComputePath(end, nullptr);
    // A pair that cannot be joined is left out of all three vectors, which keeps them parallel. A
    // path's rank can therefore be lower than the rank of its pair, and S_OK may come with an
    // empty set.
    if (!path)
    {
      delete start;
      delete end;
      continue;
    }
    set.starts.push_back(start);
    set.ends.push_back(end);
    set.paths.push_back(path);
  }
  return S_OK;
}

// Single-pair form built on the list version. On success the two points and the path belong to the
// caller. When the points cannot be joined the result is still S_OK with all three outputs null,
// so test the path and not just the result.
HRESULT VyrQelTopFilletRibRuleManager::BuildPathFromPoints(const double first[3], const double second[3],
                                                           VyrQel2DPointOnSupport*& start,
                                                           VyrQel2DPointOnSupport*& end, VyrQelTessCurve*& path)
{
  start = end = nullptr;
  path = nullptr;
  VyrRawColldouble a;
  VyrRawColldouble b;
  for (int k = 0; k < 3; ++k)
  {
    a.Append(first[k]);
    b.Append(second[k]);
  }
  PathSet set;
  const HRESULT built = BuildPathFromPoints(a, b, set);
  // The pointers leave the set here without being released, since they are now the caller's.
  if (SUCCEEDED(built) && set.Size() == 1)
  {
    start = set.starts[0];
    end = set.ends[0];
    path = set.paths[0];
    return built;
  }
  ReleasePathInfos(set);
  return built;
}

// Points are deleted while paths are reference counted and released. Null entries are accepted,
// and the set is empty afterwards, so it can be filled again.
void VyrQelTopFilletRibRuleManager::ReleasePathInfos(PathSet& set)
{
  for (VyrQel2DPointOnSupport* point : set.starts)
    delete point;
  for (VyrQel2DPointOnSupport* point : set.ends)
    delete point;
  for (VyrQelTessCurve* path : set.paths)
    if (path)
      path->Release();
  set.starts.clear();
  set.ends.clear();
  set.paths.clear();
}

// Removes the paths that crowd the tip given by point. The walk starts at the end chosen by
// direction, which should be the end near the tip as told by GetOrderOfPathFromExtremity; its
// answer 0 is refused here with E_FAIL, as is an empty set. All paths may be removed, so check the
// size afterwards.
HRESULT VyrQelTopFilletRibRuleManager::SuppressNearestPathFromExtremity(const double point[3], int direction,
                                                                        PathSet& set)
{
  if ((direction != 1 && direction != -1) || set.Size() == 0)
    return E_FAIL;
  bool removed = false;
  for (const int i : WalkOrder(set.Size(), direction))
  {
    const auto k = static_cast<std::size_t>(i);
    if (!set.starts[k] || !set.ends[k] || !set.paths[k])
      continue;
    double middle[3];
    Middle(set.paths[k], middle);
    const double limit = kNearTipRatio * _MinMeshSize;
    // The first path that is both far enough and long enough ends the walk, and the paths beyond
    // it stay even if short. With _MinMeshSize 5 the limit is 6: paths at distances 3, 5 and 8
    // with lengths 4, 7 and 9 lose the first two, the second for its distance alone.
    if (VyrMathPoint(middle).DistanceTo(point) >= limit && set.paths[k]->GetLength(-1) >= limit)
      break;
    delete set.starts[k];
    delete set.ends[k];
    set.paths[k]->Release();
    // Entries are only nulled during the walk, because erasing them would shift the indices that
    // WalkOrder has already laid out.
    set.starts[k] = set.ends[k] = nullptr;
    set.paths[k] = nullptr;
    removed = true;
  }
  // Closes the gaps in all three vectors together, so that one index still names a start, an end
  // and their path.
  if (removed)
  {
    PathSet kept;
    for (std::size_t k = 0; k < set.paths.size(); ++k)
      if (set.starts[k] || set.ends[k] || set.paths[k])
      {
        kept.starts.push_back(set.starts[k]);
        kept.ends.push_back(set.ends[k]);
        kept.paths.push_back(set.paths[k]);
      }
    set = std::move(kept);
  }
  return S_OK;
}

// Tells from which end to walk the set so as to start at the tip: 1 when the first path is nearer
// to the point or equally near, -1 when the last one is. With fewer than two paths, or a null one
// at either end, the answer is 0, which WalkOrder treats as forward.
int VyrQelTopFilletRibRuleManager::GetOrderOfPathFromExtremity(const double point[3], const PathSet& set)
{
  if (set.Size() < 2 || !set.paths.front() || !set.paths.back())
    return 0;
  return DistanceToPath(point, set.paths.front()) > DistanceToPath(point, set.paths.back()) ? -1 : 1;
}

// Gives 1 when at least one of the two points lies closer than the tolerance to its own side,
// nearA to a or nearB to b, and -1 when neither does. The value 0 means that no answer is
// possible: a side or its curve is missing, or the tolerance is negative.
int VyrQelTopFilletRibRuleManager::GetPathOrientFromSide(VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b,
                                                         const double nearA[3], const double nearB[3],
                                                         double tolerance)
{
  if (!a || !b || tolerance < 0.0)
    return 0;
  VyrQelTessCurve* curveA = a->GetTessCurve();
  VyrQelTessCurve* curveB = b->GetTessCurve();
  if (!curveA || !curveB)
    return 0;
  return DistanceToPath(nearA, curveA) < tolerance || DistanceToPath(nearB, curveB) < tolerance ? 1 : -1;
}

// Looks for contour vertices close to the two ends of a path. In each array, index 0 belongs to
// the start and index 1 to the end; the first arrays hold the from vertex of the nearest edge use
// and the second arrays its to vertex. The result counts the vertices found, from 0 to 4, or is -1
// without a contour.
int VyrQelTopFilletRibRuleManager::CheckProximities(VyrQelTopDomainContour* contour, const VyrQel2DPointOnSupport* start,
                                                    const VyrQel2DPointOnSupport* end,
                                                    VyrQelTopVertex* firstVertices[2], double firstDistances[2],
                                                    VyrQelTopVertex* secondVertices[2], double secondDistances[2])
{
  for (int k = 0; k < 2; ++k)
  {
    firstVertices[k] = secondVertices[k] = nullptr;
    // DBL_MAX marks a vertex that was not found, so it loses every comparison with a real
    // distance.
    firstDistances[k] = secondDistances[k] = DBL_MAX;
  }
  if (!contour)
    return -1;
  int count = 0;
  const double bound = kNearVertexRatio * _MinMeshSize;
  const VyrQel2DPointOnSupport* points[2] = {start, end};
  for (int k = 0; k < 2; ++k)
  {
    if (!points[k])
      continue;
    const double* xyz = points[k]->GetCoordinates();
    VyrQelTopEdgeUse* use = nullptr;
    double closest[3];
    double ratio = 0.0;
    double distance = 0.0;
    // Just the two vertices of the nearest edge use are tested, not all those of the contour.
    contour->ClosestPointOnContour(xyz, nullptr, use, closest, ratio, distance, 1);
    if (!use)
      continue;
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    use->GetCurrentVertices(from, to);
    if (!from || !to)
      continue;
    // Both tests are made separately because on a short edge one path end can be near both
    // vertices. With _MinMeshSize 10 the bound is about 11, so a point 4 from one vertex and 7
    // from the other counts twice.
    const double ds = VyrMathPoint(from->GetPointOnSupport()->GetCoordinates()).DistanceTo(xyz);
    const double de = VyrMathPoint(to->GetPointOnSupport()->GetCoordinates()).DistanceTo(xyz);
    if (ds < bound)
    {
      firstVertices[k] = from;
      firstDistances[k] = ds;
      ++count;
    }
    if (de < bound)
    {
      secondVertices[k] = to;
      secondDistances[k] = de;
      ++count;
    }
  }
  return count;
}

namespace
{
// The nearer of two candidate vertices (the first on a tie), or null.
VyrQelTopVertex* Nearer(VyrQelTopVertex* const vertices[2], const double distances[2])
{
  if (vertices[0] && vertices[1])
    return distances[1] < distances[0] ? vertices[1] : vertices[0];
  return vertices[0] ? vertices[0] : vertices[1];
}
}  // namespace

// Chooses the path that splits the domain near the tip. It first walks from the tip for a path
// whose ends both keep clear of vertices; failing that, it snaps the ends of a noted path onto the
// vertices next to them. The outputs are the caller's own copies, while the set keeps its objects.
// S_OK with a null path means that none was suitable. On entry computeInternal asks for an
// internal point; on return it tells whether there is one.
HRESULT VyrQelTopFilletRibRuleManager::OptimizeSplitPath(VyrQelTopDomainContour* contour, const double point[3],
                                                         int direction, PathSet& set, VyrQel2DPointOnSupport*& start,
                                                         VyrQel2DPointOnSupport*& end, VyrQelTessCurve*& path,
                                                         unsigned char& computeInternal, double internalPoint[3])
{
  start = end = nullptr;
  path = nullptr;
  internalPoint[0] = internalPoint[1] = internalPoint[2] = 0.0;
  if (!contour || set.Size() == 0)
  {
    computeInternal = 0;
    return E_FAIL;
  }
  const std::vector<int> order = WalkOrder(set.Size(), direction);
  std::vector<int> candidates;
  int chosen = -1;
  bool lastHadNear = false;
  // Entries are taken in walk order, so the first one accepted is the nearest to the tip along the
  // set.
  for (const int i : order)
  {
    const auto k = static_cast<std::size_t>(i);
    if (!set.paths[k] || !set.starts[k] || !set.ends[k])
      continue;
    VyrQelTopVertex* firstVertices[2];
    VyrQelTopVertex* secondVertices[2];
    double firstDistances[2];
    double secondDistances[2];
    const int near = CheckProximities(contour, set.starts[k], set.ends[k], firstVertices, firstDistances,
                                      secondVertices, secondDistances);
    lastHadNear = near > 0;
    if (near <= 0)
    {
      chosen = i;
      // Clones are handed out because the set still owns these objects and will free them through
      // ReleasePathInfos.
      path = set.paths[k]->Clone();
      start = static_cast<VyrQel2DPointOnSupport*>(set.starts[k]->Clone());
      end = static_cast<VyrQel2DPointOnSupport*>(set.ends[k]->Clone());
      break;
    }
    // Noted once for each near vertex closer than those noted before for the entry.
    double best = DBL_MAX;
    // An entry can be noted twice: start distances of 4 to the from vertex and 2 to the to vertex
    // push its index once for each. The duplicates are removed before the second pass.
    for (const double d : {firstDistances[0], firstDistances[1], secondDistances[0], secondDistances[1]})
      if (d < best)
      {
        best = d;
        candidates.push_back(i);
      }
    double middle[3];
    Middle(set.paths[k], middle);
    // Tested after the entry has been examined, so the first path beyond the limit is still
    // considered before the search stops. With a _MeshSize of 10 the limit is 15.
    if (VyrMathPoint(middle).DistanceTo(point) > kSearchRatio * _MeshSize)
      break;
  }

  // When nothing was chosen, lastHadNear is true if at least one complete entry was examined, as
  // each of those had a near vertex. It stays false when every entry was incomplete.
  if (chosen < 0 && lastHadNear)
  {
    if (VyrQelTraceServices::_Print)
      VYR_RIB_PRINT("Allo Houston on a un pb pour le domain: %u\n",
                                            _TopDomain ? _TopDomain->GetTag() : 0u);
    std::vector<int> unique;
    for (const int i : candidates)
      if (std::find(unique.begin(), unique.end(), i) == unique.end())
        unique.push_back(i);
    // Goes backwards through the noted entries, so the path farthest along the walk from the tip
    // is tried first, and stops as soon as one has been snapped.
    for (auto it = unique.rbegin(); it != unique.rend() && chosen < 0; ++it)
    {
      const auto k = static_cast<std::size_t>(*it);
      if (!set.paths[k] || !set.starts[k] || !set.ends[k])
        continue;
      VyrQelTopVertex* firstVertices[2];
      VyrQelTopVertex* secondVertices[2];
      double firstDistances[2];
      double secondDistances[2];
      if (CheckProximities(contour, set.starts[k], set.ends[k], firstVertices, firstDistances, secondVertices,
                           secondDistances) <= 0)
        continue;
      // Each end snaps onto the nearer of the two vertices found next to that end, so that a path
      // never has an end moved onto a vertex that lies by its other end.
      VyrQelTopVertex* const nearStart[2] = {firstVertices[0], secondVertices[0]};
      VyrQelTopVertex* const nearEnd[2] = {firstVertices[1], secondVertices[1]};
      const double startDistances[2] = {firstDistances[0], secondDistances[0]};
      const double endDistances[2] = {firstDistances[1], secondDistances[1]};
      VyrQelTopVertex* startTarget = Nearer(nearStart, startDistances);
      VyrQelTopVertex* endTarget = Nearer(nearEnd, endDistances);
      // The moves are made on clones, so that a failed ComputePath leaves the set's entry
      // untouched.
      auto* movedStart = static_cast<VyrQel2DPointOnSupport*>(set.starts[k]->Clone());
      auto* movedEnd = static_cast<VyrQel2DPointOnSupport*>(set.ends[k]->Clone());
      // An end without a near vertex keeps its place; the other end may still move.
      if (startTarget)
      {
        movedStart->SetCoordinates(startTarget->GetPointOnSupport()->GetCoordinates());
        movedStart->LocateOnSupport(nullptr, 0);
      }
      if (endTarget)
      {
        movedEnd->SetCoordinates(endTarget->GetPointOnSupport()->GetCoordinates());
        movedEnd->LocateOnSupport(nullptr, 0);
      }
      VyrQelTessCurve* snapped = movedStart->ComputePath(movedEnd, nullptr);
      if (!snapped)
      {
        delete movedStart;
        delete movedEnd;
        continue;
      }
      chosen = *it;
      // The snapped path and moved points go into the set below, so the caller gets clones here.
      // Both then describe the same path, and freeing one does not affect the other.
      path = snapped->Clone();
      start = static_cast<VyrQel2DPointOnSupport*>(movedStart->Clone());
      end = static_cast<VyrQel2DPointOnSupport*>(movedEnd->Clone());
      set.paths[k]->Release();
      set.paths[k] = snapped;
      // A start that did not move keeps its original point in the set, and the unused clone is
      // deleted. The end is treated in the same way.
      if (startTarget)
      {
        delete set.starts[k];
        set.starts[k] = movedStart;
      }
      else
        delete movedStart;
      if (endTarget)
      {
        delete set.ends[k];
        set.ends[k] = movedEnd;
      }
      else
        delete movedEnd;
    }
  }

  // The internal point is the middle of the next path after the chosen one in walk order, on the
  // side away from the tip. With four paths, direction -1 and path 2 chosen, the walk 3, 2, 1, 0
  // gives the middle of path 1. If nothing was chosen or no path follows, the flag goes back as 0.
  if (computeInternal == 1)
  {
    computeInternal = 0;
    bool after = false;
    for (const int i : order)
    {
      const auto k = static_cast<std::size_t>(i);
      // Tested before the flag is raised, so the chosen path cannot supply its own middle.
      if (after && set.paths[k])
      {
        Middle(set.paths[k], internalPoint);
        computeInternal = 1;
        break;
      }
      if (i == chosen)
        after = true;
    }
  }
  return S_OK;
}

// Finds the middle of the first non-null path past index in the given direction. With index 1,
// direction 1 and a null path 2, the point comes from path 3. False leaves the point at the
// origin, so the result must be tested before the point is used.
bool VyrQelTopFilletRibRuleManager::ComputeInternalPointLocation(int direction, const PathSet& set, int index,
                                                                 double point[3]) const
{
  point[0] = point[1] = point[2] = 0.0;
  if (!_TopDomain)
    return false;
  if (set.Size() < 2 || index < 0 || index >= set.Size())
  {
    if (VyrQelTraceServices::_Print)
      VYR_RIB_PRINT(
          "ComputeInternalPointLocation: Failed to identify begining path to compute Internal point of domain: %u, "
          "shape=%s\n",
          _TopDomain->GetTag(), GetShapeName());
    return false;
  }
  if (!set.paths[static_cast<std::size_t>(index)] || (direction != 1 && direction != -1))
    return false;
  // The bound is checked at both ends because the walk may go either way.
  for (int i = index + direction; i >= 0 && i < set.Size(); i += direction)
    if (const VyrQelTessCurve* path = set.paths[static_cast<std::size_t>(i)])
    {
      Middle(path, point);
      return true;
    }
  return false;
}

namespace
{
// The edge point of the contour nearest to a path end, as a point on that edge.
HRESULT EdgePoint(VyrQelTopDomainContour* contour, const VyrQel2DPointOnSupport* at,
                  VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& tags)
{
  VyrQelTopEdgeUse* use = nullptr;
  double closest[3];
  double ratio = 0.0;
  double distance = 0.0;
  contour->ClosestPointOnContour(at->GetCoordinates(), nullptr, use, closest, ratio, distance, 1);
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return E_FAIL;
  // The position on the edge is a length, found from the ratio: a ratio of 0.25 on an edge of
  // length 20 gives 5. Point and tag are appended together, so the two lists stay parallel.
  points.Append(new VyrQelTop1DPointOnSupport(edge, edge->GetLengthOnTess() * ratio, at));
  tags.Append(static_cast<int>(edge->GetTag()));
  return S_OK;
}

void Exchange(VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& tags, int a, int b)
{
  // a and b count from 1.
  if (points.Size() < b)
    return;
  // Swap counts from zero whereas the tag list counts from one, hence the shift on the points
  // alone.
  points.Swap(a - 1, b - 1);
  const int tag = tags[a];
  tags[a] = tags[b];
  tags[b] = tag;
}
}  // namespace

// Fills the lists that RegisterGeometricalFeature consumes. Each path gives its two ends as points
// on contour edges, the two vertices of the lateral side if there is one, and one curve. The lists
// are emptied on entry without freeing their contents, so they must not own anything then. On
// success the new points and curve references belong to the caller; on failure the lists are
// empty.
HRESULT VyrQelTopFilletRibRuleManager::BuildPointsAndCurves(
    VyrQelTopWireOnContour* a, VyrQelTopWireOnContour* b, VyrQelTopWireOnContour* lateral, int n,
    VyrQel2DPointOnSupport* const* starts, VyrQel2DPointOnSupport* const* ends, VyrQelTessCurve* const* paths,
    const int* orientations, VyrQelList<VyrQelPointOnSupport>& points, VyrRawCollint& pointTags,
    VyrQelList<VyrQelTessGeometry>& curves, VyrRawCollint& curveTags)
{
  points.RemoveAll();
  pointTags.RemoveAll();
  curves.RemoveAll();
  curveTags.RemoveAll();
  if (!a || !b)
    return E_INVALIDARG;
  if (!_TessSupport || !_TopDomain)
    return E_UNEXPECTED;
  VyrQelTopDomainContour* contour = a->GetContour();
  if (!contour)
    return VYR_FAIL("the first position has no contour");
  VyrQelTopPositionOnContour* lateralStart = nullptr;
  VyrQelTopPositionOnContour* lateralEnd = nullptr;
  // The lateral side is checked before anything is created, so these returns have nothing to free.
  if (lateral)
  {
    lateral->GetExtremities(lateralStart, lateralEnd);
    if (!lateralStart || !lateralEnd || !lateralStart->GetVertex() || !lateralEnd->GetVertex())
    {
      if (VyrQelTraceServices::_Print)
        VYR_RIB_PRINT("Vertex on Lateral side NULL for domain= %u\n", _TopDomain->GetTag());
      return VYR_FAIL("the lateral side lacks a vertex at an end");
    }
  }
  VyrQelTopPositionOnContour* aStart = nullptr;
  VyrQelTopPositionOnContour* aEnd = nullptr;
  a->GetExtremities(aStart, aEnd);
  if (!aStart || !aEnd)
    return VYR_FAIL("the first side lacks an end position");
  // True when side a begins where the lateral side ends. This decides below which rule turns the
  // paths; without a lateral side it is false.
  const bool sharedStart = lateral && VyrQelTopPositionOnContour::AreOnSameLocation(aStart, lateralEnd);

  // Undoes what has been built so far, so a failure at the second path does not leave the points
  // and curves of the first with the caller.
  const auto fail = [&](HRESULT result) {
    for (int i = 0; i < points.Size(); ++i)
      delete points[i];
    for (int i = 0; i < curves.Size(); ++i)
      if (curves[i])
        curves[i]->Release();
    points.RemoveAll();
    pointTags.RemoveAll();
    curves.RemoveAll();
    curveTags.RemoveAll();
    return result;
  };
  for (int i = 0; i < n; ++i)
  {
    if (!starts[i] || !ends[i] || !paths[i])
      return fail(E_FAIL);
    if (FAILED(EdgePoint(contour, starts[i], points, pointTags)) || FAILED(EdgePoint(contour, ends[i], points, pointTags)))
      return fail(E_FAIL);
    // Remembers that the ends were exchanged, so that the curve is copied backwards as well.
    bool reversed = false;
    if (!sharedStart)
    {
      // Without a shared start, the first path is turned for orientation 1 and the second for -1.
      // Two paths of equal orientation therefore end up running opposite ways: with {1, 1} the
      // first is turned and the second is not.
      if (i == 0 && orientations[i] == 1 && points.Size() >= 2)
      {
        Exchange(points, pointTags, 1, 2);
        reversed = true;
      }
      else if (i == 1 && orientations[i] == -1 && points.Size() >= 4)
      {
        Exchange(points, pointTags, 3, 4);
        reversed = true;
      }
    }
    else if (orientations[i] == -1 && points.Size() >= 2)
    {
      Exchange(points, pointTags, 1, 2);
      reversed = true;
    }
    if (lateral)
      for (VyrQelTopPositionOnContour* position : {lateralStart, lateralEnd})
      {
        VyrQelTopVertex* vertex = position->GetVertex();
        if (!vertex)
        {
          if (VyrQelTraceServices::_Print)
            VYR_RIB_PRINT("Vertex on Lateral side NULL for domain= %u\n", _TopDomain->GetTag());
          return fail(E_FAIL);
        }
        // Lateral vertices are tagged with the vertex tag, while the path ends above carry the tag
        // of their edge.
        points.Append(new VyrQelTop0DPointOnSupport(vertex, vertex->GetPointOnSupport()));
        pointTags.Append(static_cast<int>(vertex->GetTag()));
      }
    VyrQelTessCurve* copy = nullptr;
    if (reversed)
    {
      // A curve assembled from a single part with orientation -1 is the same path run backwards;
      // the caller's path itself is not changed.
      VyrQelTessCurve* parts[1] = {paths[i]};
      const int orientation[1] = {-1};
      copy = new VyrQelTessCurve(1, parts, orientation);
    }
    else
      copy = paths[i]->Clone();
    auto* curve = new VyrQelTessGeometryCurve(_TessSupport);
    if (copy)
    {
      curve->SetTessCurve(copy);
      copy->Release();
    }
    if (_VisStatus == 1 && _VisuDebug && copy)
      for (int j = 1; j < copy->GetNumberOfPoints(); ++j)
      {
        double p[3];
        double q[3];
        copy->GetCoordinatesAt(j - 1, p);
        copy->GetCoordinatesAt(j, q);
        _VisuDebug->DrawLine(p, q, static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(kCurveColour), 1);
      }
    curves.Append(curve);
    // The curve is tagged with the domain it crosses, one tag for each curve.
    curveTags.Append(static_cast<int>(_TopDomain->GetTag()));
  }
  return S_OK;
}

// Draws the paths for debugging and writes a letter for the shape at the middle of one of them.
// Nothing is drawn without a display, with a zero _VisStatus or for an empty set, and the set is
// left as it is.
void VyrQelTopFilletRibRuleManager::VisualizePath(const PathSet& set, int flag)
{
  if (!_VisStatus || !_VisuDebug || set.Size() == 0)
    return;
  static constexpr const char* kLetters[] = {"U", "Q", "A", "T", "L"};
  // The letters start at shape -1, so the index is the shape plus one: shape 0 gives "Q". A value
  // outside -1 to 3 falls back to "U" rather than reading past the array.
  const int shape = _ShapeId >= -1 && _ShapeId <= 3 ? _ShapeId + 1 : 0;
  // The path of rank n / 2 counting from one (the first when there is only one).
  const int labelled = std::max(set.Size() / 2, 1) - 1;
  if (const VyrQelTessCurve* path = set.paths[static_cast<std::size_t>(labelled)])
  {
    double middle[3];
    Middle(path, middle);
    _VisuDebug->DrawText(middle, kLetters[shape], VyrIQelTopologyVisuDebug::Black, VyrIQelTopologyVisuDebug::MiddleCenter);
  }
  // Other flag values leave just the letter, without the lines.
  if (flag != 0 && flag != 1)
    return;
  for (const VyrQelTessCurve* path : set.paths)
    for (int j = 1; path && j < path->GetNumberOfPoints(); ++j)
    {
      double p[3];
      double q[3];
      path->GetCoordinatesAt(j - 1, p);
      path->GetCoordinatesAt(j, q);
      _VisuDebug->DrawLine(p, q, static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(kPathColour), 1);
    }
}
