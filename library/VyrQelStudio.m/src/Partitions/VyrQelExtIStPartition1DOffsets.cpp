// Edge partitions, offsets: the points of an edge moved into a face along directions perpendicular to
// the edge, layer by layer, for one edge or a chain of them.
#include "VyrQelExtIStPartition1D.h"

#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1DLocal.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"

#include <algorithm>
#include <vector>

using namespace VyrQelExtIStPartition1DLocal;

namespace
{
VyrMathVector Coordinates(const VyrQelPointOnSupport& point)
{
  return VyrMathVector(point.GetCoordinates());
}

// The unit direction into the face at `p`, perpendicular to the edge, from its neighbours q
// (previous) and r (next); null neighbours are missing ones.
VyrMathVector OffsetDirection(VyrQelPointOnSupport& work, const VyrMathVector& p, const VyrMathVector* q,
                              const VyrMathVector* r, int orientation)
{
  // The given work point is overwritten here: it is moved to `p` and located on its support first,
  // because the normal read from it must be the one at `p`.
  work.SetCoordinates(p.Data());
  work.LocateOnSupport(nullptr, 1);
  double normal[3] = {0.0, 0.0, 0.0};
  work.EvalDirection(normal);
  VyrMathVector n(normal);
  // A reversed use of the edge has the face on its other side, so turning the normal turns both
  // cross products below.
  if (orientation < 0)
    n = -n;
  // Both terms point to the left of the direction of travel, seen against the normal. They are
  // added before being normalized, so the longer segment weighs more. With n = (0,0,1), p at the
  // origin, q = (-1,0,0) and r = (2,0,0), the terms are (0,1,0) and (0,2,0), and the result is
  // (0,1,0). A neighbour that is missing or equal to `p` adds nothing; with neither, the sum stays
  // zero.
  VyrMathVector sum;
  if (q && !(*q == p))
    sum += (*q - p) ^ n;
  if (r && !(*r == p))
    sum += n ^ (*r - p);
  return UnitOrZero(sum);
}

// Directions at every point of a chain; `closed` links the last point to the first.
void OffsetDirections(VyrQelPointOnSupport& work, const std::vector<VyrMathVector>& points, bool closed,
                      int orientation, std::vector<VyrMathVector>& directions)
{
  const std::size_t n = points.size();
  directions.clear();
  for (std::size_t i = 0; i < n; ++i)
  {
    // On a closed chain the first point takes the last one as its predecessor. The callers drop
    // the closing point beforehand; otherwise the neighbour across the seam would coincide with
    // the point and be skipped.
    const VyrMathVector* previous = i > 0 ? &points[i - 1] : (closed && n > 1 ? &points[n - 1] : nullptr);
    const VyrMathVector* next = i + 1 < n ? &points[i + 1] : (closed && n > 1 ? &points[0] : nullptr);
    directions.push_back(OffsetDirection(work, points[i], previous, next, orientation));
  }
}

void Put(double* array, int i, const VyrMathVector& v)
{
  array[3 * i] = v[0];
  array[3 * i + 1] = v[1];
  array[3 * i + 2] = v[2];
}

VyrMathVector Get(const double* array, int i)
{
  return VyrMathVector(array + 3 * i);
}
}  // namespace

// Offsets ---------------------------------------------------------------------------------------

namespace
{
struct OffsetFrame
{
  VyrQelExtIStPartition1D* edge = nullptr;
  int orientation = 0;
  int uses = 0;
  bool closed = false;
};

// Shared entry check of the offset overloads: it fills `frame` with the edge, its orientation in
// the face, how often the face uses it and whether it closes on itself. An orientation of 0 is the
// sign that the face does not use the edge.
HRESULT CheckOffsetArguments(VyrIQelStPartition* edgePartition, VyrIQelStPartition* face, bool last, OffsetFrame& frame)
{
  frame.edge = AsEdge(edgePartition);
  if (!frame.edge || !face || face->GetDimension() != 2)
    return E_INVALIDARG;
  frame.orientation = OrientationInFace(face, edgePartition, last, &frame.uses);
  if (frame.orientation == 0)
    return VYR_FAIL("the edge is not on the face's contours");
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edgePartition->GetFathers(n);
  // An edge is closed when it has no vertices at all, or when both of its ends are the same
  // vertex.
  frame.closed = n == 0 || (n == 2 && fathers[0] == fathers[1]);
  return S_OK;
}

// An end is free when no second partition hangs on its vertex; a missing vertex counts as free
// too.
bool IsFreeEnd(VyrIQelStPartition* vertex)
{
  return !vertex || vertex->GetNumberOfSons() <= 1;
}
}  // namespace

// Fills the output arrays in a fixed order: the base points, their turned copies if the face uses
// the edge twice, the free ends, then the layers. `baseCount` covers the base points and the
// turned copies, `count` the whole. On S_OK the caller owns the three arrays, which come from
// new[]; the early returns leave them null.
HRESULT VyrQelExtIStPartition1D::ComputeOffset(VyrIQelStPartition* edgePartition, VyrIQelStPartition* face, int& count,
                                               double*& points, double*& directions, double*& sizes, int& baseCount,
                                               int nbLayers, const double* thicknesses)
{
  count = 0;
  baseCount = 0;
  points = directions = sizes = nullptr;
  OffsetFrame frame;
  VYR_TRY(CheckOffsetArguments(edgePartition, face, /*last=*/true, frame));
  VyrQelExtIStPartition1D& edge = *frame.edge;
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = edge.GetFathers(nbFathers);
  const bool hasFathers = nbFathers > 0;
  const bool open = !frame.closed;
  const bool freeFirst = nbFathers == 2 && IsFreeEnd(fathers[0]);
  const bool freeLast = nbFathers == 2 && IsFreeEnd(fathers[1]);

  // The points, and the local sizes of a meshed open edge.
  std::vector<VyrMathVector> chain;
  std::vector<double> localSizes;
  VyrIQelStudio* studio = face->GetStudio();
  // Without a mesh, the points come from a temporary 1D meshing with the studio's mesh size, and
  // no local sizes are collected, so the sizes given back for the base points are 0.
  if (edge.GetMeshState() != VyrQelStMeshMeshed)
  {
    VyrQelStMesher1D mesher;
    VYR_TRY(mesher.SetSupport(&edge));
    int minEdges = 0;
    VyrQelStMesher1D::ComputeMinMeshEdge(&edge, minEdges);
    VyrQelStIsoDistribution distribution;
    distribution.Size = studio ? studio->GetMeshSize() : 0.0;
    distribution.MinNbEdges = minEdges;
    VYR_TRY(mesher.Compute(distribution));
    int n = 0;
    VyrQelPointOnSupport** computed = nullptr;
    VYR_TRY(mesher.GetComputedPoints(n, computed));
    for (int i = 0; i < n; ++i)
      if (computed[i])
        chain.push_back(Coordinates(*computed[i]));
    // Coordinates have been copied into `chain`, so the array can go; the points it refers to are
    // not deleted here.
    delete[] computed;
  }
  else
  {
    VyrQelStListOfObjects nodes;
    VYR_TRY(GetAllNodes(&edge, nodes));
    for (VyrQelStObject* object : nodes)
    {
      double xyz[3];
      object->GetCenter(xyz);
      chain.push_back(VyrMathVector(xyz));
      if (open)
      {
        // Zero stands for "no edge found yet". A node between mesh edges of length 0.8 and 0.5
        // gets 0.5, and a node without mesh edges keeps 0.
        double shortest = 0.0;
        short n = 0;
        VyrQelStObject** sons = object->GetSons(n);
        for (int i = 0; i < n; ++i)
        {
          // The cast to a mesh edge below relies on this dimension test.
          if (!sons[i] || sons[i]->GetDimension() != 1)
            continue;
          double direction[3];
          const double length = static_cast<VyrQelStEdge*>(sons[i])->Direction(direction);
          if (shortest == 0.0 || length < shortest)
            shortest = length;
        }
        localSizes.push_back(shortest);
      }
    }
  }
  if (frame.closed && !chain.empty())
  {
    // The last point of a closed edge repeats the first, and OffsetDirections joins the two ends
    // by itself.
    chain.pop_back();
    if (!localSizes.empty())
      localSizes.pop_back();
  }
  // Repeated points are kept once.
  std::vector<VyrMathVector> unique;
  std::vector<double> uniqueSizes;
  for (std::size_t i = 0; i < chain.size(); ++i)
  {
    // Comparison is with the last point kept, so a point met again further along the chain stays.
    // The size is skipped together with its point, which keeps the two lists parallel.
    if (!unique.empty() && unique.back() == chain[i])
      continue;
    unique.push_back(chain[i]);
    if (i < localSizes.size())
      uniqueSizes.push_back(localSizes[i]);
  }
  // Sizes are used only if there is exactly one for each kept point; otherwise 0 is written for
  // the base points.
  const bool perPointSizes = !uniqueSizes.empty() && uniqueSizes.size() == unique.size();

  // The face's support is made active before its work point is fetched, and it is still active on
  // return.
  if (studio)
    studio->ActivateSupport(face);
  VyrQelPointOnSupport* work = face->GetWorkPoint();
  if (!work)
    return E_FAIL;

  const int base = static_cast<int>(unique.size());
  // A face using an edge with vertices twice gets every entry again, turned, and the layers twice:
  // a loop closing on one vertex as much as an open edge.
  int room = base + 4 * (std::max(nbLayers, 0) + 1);
  if (hasFathers && frame.uses == 2)
    room *= 2;
  points = new double[static_cast<std::size_t>(3 * room)];
  directions = new double[static_cast<std::size_t>(3 * room)];
  sizes = new double[static_cast<std::size_t>(room)];

  std::vector<VyrMathVector> unit;
  OffsetDirections(*work, unique, frame.closed, frame.orientation, unit);
  int total = 0;
  // Appends one entry to the three arrays at the same index. Nothing is reallocated, so `room`
  // must cover the calls made below.
  auto add = [&](const VyrMathVector& point, const VyrMathVector& direction, double size)
  {
    Put(points, total, point);
    Put(directions, total, direction);
    sizes[total] = size;
    ++total;
  };
  for (int i = 0; i < base; ++i)
    add(unique[static_cast<std::size_t>(i)], unit[static_cast<std::size_t>(i)],
        perPointSizes ? uniqueSizes[static_cast<std::size_t>(i)] : 0.0);
  baseCount = total;

  // An edge without vertices has no ends from which to build layers, so it gets its base points
  // alone.
  if (hasFathers && base > 0)
  {
    if (frame.uses == 2)
    {
      // The second side of the edge: the same points and sizes with opposite directions, appended
      // after the first `base` entries, which the code below still reads by index.
      for (int i = 0; i < base; ++i)
        add(Get(points, i), -Get(directions, i), sizes[i]);
      baseCount = total;
    }
    const VyrMathVector first = Get(points, 0);
    const VyrMathVector lastPoint = Get(points, base - 1);
    // `t0` and `t1` prolong the edge outwards beyond its first and last points. They are zero when
    // there is a single point.
    const VyrMathVector t0 = base > 1 ? UnitOrZero(first - Get(points, 1)) : VyrMathVector();
    const VyrMathVector t1 = base > 1 ? UnitOrZero(lastPoint - Get(points, base - 2)) : VyrMathVector();
    const VyrMathVector d0 = Get(directions, 0);
    const VyrMathVector d1 = Get(directions, base - 1);
    const double s0 = sizes[0];
    const double s1 = sizes[base - 1];
    if (freeFirst)
      add(first, t0, s0);
    if (freeLast)
      add(lastPoint, t1, s1);
    // The second round builds the same layers on the other side, with the end directions turned.
    const int rounds = frame.uses == 2 ? 2 : 1;
    for (int round = 0; round < rounds; ++round)
    {
      const VyrMathVector e0 = round == 0 ? d0 : -d0;
      const VyrMathVector e1 = round == 0 ? d1 : -d1;
      double accumulated = 0.0;
      for (int k = 0; k < nbLayers; ++k)
      {
        const double h = thicknesses ? thicknesses[k] : 0.0;
        // Thicknesses add up from the edge: 1 then 2 put the layers at distances 1 and 3. The
        // size, in contrast, is limited by the thickness of the layer itself, not by the total.
        accumulated += h;
        add(first + accumulated * e0, t0, std::min(h, s0));
        add(lastPoint + accumulated * e1, t1, std::min(h, s1));
        // At a free end the layer also goes along the prolonged edge, and the roles swap: the
        // point moves along `t0` and its direction is the one into the face.
        if (freeFirst)
          add(first + accumulated * t0, e0, std::min(h, s0));
        if (freeLast)
          add(lastPoint + accumulated * t1, e1, std::min(h, s1));
      }
    }
  }
  count = total;
  return S_OK;
}

// Meshes the edge with the given distribution and hands the points to the overload below. Without
// computed points the result is E_FAIL and the outputs stay empty.
HRESULT VyrQelExtIStPartition1D::ComputeOffset(VyrIQelStPartition* edgePartition,
                                               const VyrQelStIsoDistribution& distribution, VyrIQelStPartition* face,
                                               int& count, double*& points, double*& directions)
{
  count = 0;
  points = directions = nullptr;
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(edgePartition));
  VYR_TRY(mesher.Compute(distribution));
  int n = 0;
  VyrQelPointOnSupport** computed = nullptr;
  mesher.GetComputedPoints(n, computed);
  HRESULT result = E_FAIL;
  if (n > 0)
    result = ComputeOffset(edgePartition, n, computed, face, count, points, directions);
  delete[] computed;
  return result;
}

// Offsets points supplied by the caller: one direction per point, with no layers or sizes, and
// repeated points are kept. Null entries are skipped, so `count` can be less than `n` and indices
// may shift against `given`. On a closed edge the last point given must repeat the first, since it
// is dropped.
HRESULT VyrQelExtIStPartition1D::ComputeOffset(VyrIQelStPartition* edgePartition, int n,
                                               VyrQelPointOnSupport* const* given, VyrIQelStPartition* face,
                                               int& count, double*& points, double*& directions)
{
  count = 0;
  points = directions = nullptr;
  OffsetFrame frame;
  VYR_TRY(CheckOffsetArguments(edgePartition, face, /*last=*/false, frame));
  std::vector<VyrMathVector> chain;
  for (int i = 0; i < n; ++i)
    if (given && given[i])
      chain.push_back(Coordinates(*given[i]));
  if (frame.closed && !chain.empty())
    chain.pop_back();
  if (VyrIQelStudio* studio = face->GetStudio())
    studio->ActivateSupport(face);
  VyrQelPointOnSupport* work = face->GetWorkPoint();
  if (!work)
    return E_FAIL;
  // The extra place keeps the arrays non-empty when no point is left; the caller then still gets
  // S_OK, a count of 0 and two arrays to release.
  const std::size_t room = chain.size() + 1;
  points = new double[3 * room];
  directions = new double[3 * room];
  std::vector<VyrMathVector> unit;
  OffsetDirections(*work, chain, frame.closed, frame.orientation, unit);
  for (std::size_t i = 0; i < chain.size(); ++i)
  {
    Put(points, static_cast<int>(i), chain[i]);
    Put(directions, static_cast<int>(i), unit[i]);
  }
  count = static_cast<int>(chain.size());
  return S_OK;
}
