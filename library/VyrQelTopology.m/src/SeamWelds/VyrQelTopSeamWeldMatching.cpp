// The nodes of a weld wire projected on the curve of one of its projections, and the projection's
// vertices matched with them, consecutive vertices with consecutive nodes, so that the topology can
// carry a vertex exactly where a weld node lies.
#include "VyrQelTopSeamWeld.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelSort.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSeamWeldLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

using namespace VyrQelTopSeamWeldLocal;

namespace
{
constexpr double kProjectionRatio = 1e-5;  // of the scale: abscissas this close to an end collapse on it
constexpr double kMatchRatio = 0.001;      // of the tolerance: interior nodes keep this far from vertices

// Spreads the abscissas strictly between lo and hi evenly.
void Spread(double* abscissas, int lo, int hi)
{
  // Ends closer than two apart have nothing between them, and the return also keeps the division
  // below from seeing hi equal to lo.
  if (hi - lo < 2)
    return;
  // With 2 at index 1 and 10 at index 5, the step is 2 and the three abscissas between become 4, 6
  // and 8. Both ends keep their values.
  const double step = (abscissas[hi] - abscissas[lo]) / (hi - lo);
  for (int j = lo + 1; j < hi; ++j)
    abscissas[j] = abscissas[j - 1] + step;
}

void Trace(const char* text)
{
  if (VyrTrace* print = Print())
    print->TraPrint("%s", text);
}

// The matching's own messages all say where they come from.
void TraceMatching(const char* text)
{
  if (VyrTrace* print = Print())
    print->TraPrint("VyrQelTopSeamWeld::MatchNodesLocationWithTopology: %s", text);
}

HRESULT Fail(const char* text)
{
  TraceMatching(text);
  return E_FAIL;
}
}  // namespace

// Gives back the curve abscissas of the points in ascending order, so entry i need not belong to
// input point i. On an open curve, abscissas that coincide are then pulled apart in three passes:
// at the ends, at interior spikes, and wherever equal values remain. The caller receives the array
// and must free it with delete[].
HRESULT VyrQelTopSeamWeld::ProjectOnSupport(VyrQelTessCurve* curve, int loopKind, int count, int extra, double scale,
                                            double* points, double*& abscissas)
{
  // The previous array is freed before the arguments are checked, so the pointer passed in must be
  // null or come from new[], and it is null again after an early failure.
  delete[] abscissas;
  abscissas = nullptr;
  if (!curve || !points || count == 0)
    return E_INVALIDARG;
  const double length = CurveLength(curve);
  // One slot beyond count is reserved even when extra is zero, because on a loop
  // MatchNodesLocationWithTopology writes a closing node at index count.
  std::unique_ptr<double[]> result(new (std::nothrow) double[static_cast<std::size_t>(count + 1 + std::max(extra, 0))]);
  std::unique_ptr<double[]> work(new (std::nothrow) double[static_cast<std::size_t>(count)]);
  std::unique_ptr<int[]> order(new (std::nothrow) int[static_cast<std::size_t>(count)]);
  if (!result || !work || !order)
    return E_OUTOFMEMORY;
  const double tolerance = scale * kProjectionRatio;

  for (int i = 0; i < count; ++i)
  {
    double closest[3], s = 0.0, d = 0.0;
    curve->ClosestPoint(points + 3 * i, closest, s, d);
    work[static_cast<std::size_t>(i)] = s;
  }
  VYR_TRY(VyrQelSort::SortTab(count, work.get(), order.get(), VyrQelSort::Ascending));
  double* a = result.get();
  for (int i = 0; i < count; ++i)
    a[i] = work[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
  abscissas = result.release();
  // Loops leave with sorted abscissas and no spreading. A single point must leave here too, since
  // m would be zero and is a divisor further down.
  if (loopKind == ClosedSeveralEdges || loopKind == ClosedOneEdge || count < 2)
    return S_OK;

  const int m = count - 1;
  int nStart = 0;
  // Counts the points gathered at the start, then those gathered at the end. One at each end is
  // normal; from two on they have to be separated.
  while (nStart < count && a[nStart] < tolerance)
    ++nStart;
  int nEnd = 0;
  while (nEnd < count && length - a[count - 1 - nEnd] < tolerance)
    ++nEnd;
  if (nStart > 1 || nEnd > 1)
  {
    Trace("VyrQelTopSeamWeld::ProjectOnSupport: Modification des abscisses de localisation 1\n");
    // Each crowded end borrows as many nodes again as it holds, which is possible only if twice
    // its count stays inside the list. Otherwise the whole curve is divided evenly in the last
    // branch.
    if (2 * nStart < m && 2 * nEnd < m)
    {
      if (nStart > 1)
      {
        // With two nodes at the start and a[4] equal to 8, the step is 2 and nodes 1 to 3 move to
        // 2, 4 and 6. Node 4 serves as the fixed far end.
        const double step = a[2 * nStart] / (2 * nStart);
        for (int j = 1; j <= 2 * nStart - 1; ++j)
          a[j] = a[j - 1] + step;
      }
      if (nEnd > 1)
      {
        // Mirror of the start, walked backwards from the last node. For ten nodes, two of them at
        // the end, length 20 and a[5] equal to 12, the step is 2, and nodes 8, 7 and 6 move back
        // by 2, 4 and 6 from node 9.
        const double step = (length - a[count - 2 * nEnd - 1]) / (2 * nEnd);
        for (int j = count - 2; j >= count - 2 * nEnd; --j)
          a[j] = a[j + 1] - step;
      }
    }
    else
    {
      a[0] = 0.0;
      for (int j = 1; j < count; ++j)
        a[j] = a[j - 1] + length / m;
    }
  }

  // Interior runs of equal abscissas, spread where the input points fold back on each other.
  for (int s = 1; s <= m - 1; ++s)
  {
    // r counts the nodes of the run that begins at s, itself included, so a value of 1 means that
    // the next abscissa differs.
    int r = 1;
    while (s + r - 1 < count - 1 && std::fabs(a[s + r] - a[s + r - 1]) < DBL_EPSILON)
      ++r;
    if (r <= 1)
      continue;
    for (int t = s; t <= s + r - 2; ++t)
    {
      if (t < 1 || t + 1 > count - 1)
        continue;
      if (!IsSpike(points + 3 * (t - 1), points + 3 * t, points + 3 * (t + 1)))
        continue;
      Trace("VyrQelTopSeamWeld::ProjectOnSupport: Modification des abscisses internes de localisation 2 \n");
      // The stretch to respace ends at the spike, reaching back r + 4 nodes before the run. When
      // the spike is the first node of the run it goes forward instead. For s = 10 and r = 3, a
      // spike at 11 respaces 3 to 11, and one at 10 respaces 10 to 17, within the list's bounds.
      int lo = std::max(s - r - 4, 0), hi = t;
      if (t == s)
      {
        lo = s;
        hi = std::min(s + r + 4, m);
      }
      Spread(a, lo, hi);
      break;
    }
  }

  // Last pass: whatever still coincides is spread between its neighbours.
  for (int s = 0; s <= m - 1; ++s)
  {
    // c counts the nodes after s that share its abscissa. For 0, 3, 3, 3, 9 the run at s = 1 has c
    // = 2, and spreading up to node 4 gives 0, 3, 5, 7, 9.
    int c = 0;
    while (s + c + 1 <= m && std::fabs(a[s + c + 1] - a[s + c]) < DBL_EPSILON)
      ++c;
    if (c == 0)
      continue;
    int lo = s, hi = s + c + 1;
    if (s + c >= m)
    {
      // A run that touches the last node has no neighbour after it, so the one before it serves as
      // the lower end: 0, 3, 9, 9, 9 becomes 0, 3, 5, 7, 9.
      lo = s - 1;
      hi = s + c;
    }
    if (lo < 0)
    {
      // Every node on one place: they are spread over the whole curve.
      a[0] = 0.0;
      a[m] = length;
      lo = 0;
      hi = m;
    }
    Spread(a, lo, hi);
    Trace("VyrQelTopSeamWeld::ProjectOnSupport: Dernieres modifications des abscisses internes de localisation \n");
  }
  return S_OK;
}

// N holds the node abscissas and V the edgeCount + 1 vertex abscissas, both ascending.
// ListOfNodePos must arrive filled with -1, the mark of a free node, and receives the vertex
// number each chosen node carries. On a loop nodeCount grows by one, so N and ListOfNodePos need
// room for one more entry than nodeCount announces on entry.
HRESULT VyrQelTopSeamWeld::MatchNodesLocationWithTopology(VyrQelTessCurve* curve, int loopKind, int& nodeCount,
                                                          double* N, int edgeCount, double* V, int NbNodesToMove,
                                                          double tolerance, int* ListOfNodePos,
                                                          double& startAbscissa)
{
  startAbscissa = -1.0;
  int n = nodeCount;
  const int e = edgeCount;
  if (!curve || n == 0 || e == 0 || !N || !V || !ListOfNodePos)
    return E_INVALIDARG;
  const double epsilon = tolerance * kMatchRatio;
  int* L = ListOfNodePos;

  if (loopKind == Open)
  {
    // The ends of an open wire are matched outright, first node with first vertex and last with
    // last, so two vertices fewer remain to place.
    N[0] = 0.0;
    N[n - 1] = V[e] - DBL_EPSILON;
    L[0] = 0;
    L[n - 1] = e;
    NbNodesToMove -= 2;
  }
  else
  {
    // On a loop the node nearest the seam, measured from either side, takes the seam vertex. With
    // length 100 and nodes 3, 40, 99, the last one is nearer: the nodes become 0, 3, 40, 100 and
    // startAbscissa keeps 99. The shift runs from the end so that no abscissa is overwritten
    // before it is copied.
    if (V[e] - N[n - 1] <= N[0])
    {
      for (int i = n - 1; i >= 0; --i)
        N[i + 1] = N[i];
      N[0] = 0.0;
      startAbscissa = N[n];
      N[n] = V[e] - DBL_EPSILON;
      L[n] = e;
    }
    else
    {
      // Here the first node is the nearer one: 2, 40, 90 becomes 0, 40, 90, 100 with startAbscissa
      // 2. Just one of the two end entries gets a vertex number in either case, because both ends
      // stand for the same weld node.
      startAbscissa = N[0];
      N[0] = 0.0;
      L[0] = 0;
      N[n] = CurveLength(curve) - DBL_EPSILON;
    }
    nodeCount = ++n;
    if (loopKind == ClosedSeveralEdges)
      NbNodesToMove -= 1;
  }

  // A node almost on a vertex is moved back so that it falls before it, which settles which edge
  // holds it. With epsilon 0.01 and a vertex at 5, a node at 5.004 goes to 4.994.
  for (int i = 1; i <= n - 2; ++i)
    for (int k = 1; k <= e; ++k)
      if (std::fabs(N[i] - V[k]) < epsilon)
      {
        N[i] -= epsilon;
        break;
      }

  // Each pass places one group of vertices; a pass that places no new node cannot repeat forever.
  int passes = 0;
  const int maxPasses = (n + 1) * (e + 1) + 1;
  while (NbNodesToMove != 0)
  {
    if (++passes > maxPasses)
      return Fail("Echec too many passes \n");
    // The pass looks for the interval between consecutive nodes that holds the most unplaced
    // vertices. Vertices posgd + 1 to posgf are the group to place around nodes iEdge and iEdge +
    // 1.
    int iEdge = -1, posgd = -1, posgf = -1;
    int bestSize = 0;
    double bestSpread = DBL_MAX;
    for (int i = 0; i <= n - 2; ++i)
    {
      const double a = N[i], b = N[i + 1];
      int g0 = -1, g1 = -1;
      for (int k = 0; k < e; ++k)
      {
        // Edge k runs from V[k] to V[k + 1], so g0 and g1 are the edges under the two nodes. A
        // node outside the range of V finds no edge and the match fails.
        if (V[k] <= a && a <= V[k + 1])
          g0 = k;
        if (V[k] <= b && b <= V[k + 1])
          g1 = k;
        if (g0 >= 0 && g1 >= 0)
          break;
      }
      if (g0 < 0 || g1 < 0)
        return Fail("Echec posg[0] < 0 || posg[1] < 0 \n");
      // Two nodes on the same edge have no vertex between them.
      if (g0 == g1)
        continue;
      int lo = -1, hi = -1;
      const int p0 = L[i], p1 = L[i + 1];
      // With both nodes free, the vertices between them all wait: for nodes at 4 and 11 and V = 0,
      // 5, 8, 10, 20, g0 is 0 and g1 is 3, so vertices 1, 2 and 3 form the group.
      if (p0 < 0 && p1 < 0)
      {
        lo = g0;
        hi = g1;
      }
      else if (p0 < 0)
      {
        // The right node already carries the first vertex after a, so nothing is left between the
        // two; otherwise the group stops just before the vertex it carries.
        if (p1 == g0 + 1)
          continue;
        lo = g0;
        hi = p1 - 1;
      }
      else if (p1 < 0)
      {
        if (p0 == g1)
          continue;
        lo = p0;
        hi = g1;
      }
      else
      {
        // Two matched neighbours must carry consecutive vertices. A gap could not be filled, as no
        // node lies between them.
        if (p1 - p0 == 1)
          continue;
        return Fail("Echec ListOfNodePos[i+1]-ListOfNodePos[i] != 1 \n");
      }
      const int size = hi - lo;
      if (size <= 0)
        continue;
      // Among groups of equal size the tightest goes first. A lone vertex is judged by its
      // distance to the nearer node, a larger group by the distance between its first and last
      // vertex.
      const double spread = size == 1 ? std::min(V[hi] - a, b - V[hi]) : V[hi] - V[lo + 1];
      if (size > bestSize || (size == bestSize && spread < bestSpread))
      {
        bestSize = size;
        bestSpread = spread;
        iEdge = i;
        posgd = lo;
        posgf = hi;
      }
    }
    const int nbEdges = posgf - posgd;
    if (nbEdges == 0 || iEdge < 0 || posgd < 0 || posgf < 0)
      return Fail("Echec !nbEdges || iEdge < 0 || posgd < 0 || posgf < 0 \n");

    // nbl and nbr count the unbroken free nodes on each side of the interval.
    int nbl = 0;
    for (int k = iEdge; k >= 0 && L[k] < 0; --k)
      ++nbl;
    int nbr = 0;
    for (int k = iEdge + 1; k < n && L[k] < 0; ++k)
      ++nbr;
    if (nbl + nbr < nbEdges)
    {
      // Too few free nodes: matched ones are now counted as well, and the renumbering at the end
      // of the pass makes up for those that are taken over.
      nbl += iEdge + 1;
      nbr += n - iEdge - 1;
      if (nbl + nbr < nbEdges)
        return Fail("Echec nbl + nbr < nbEdges \n");
    }
    if (L[iEdge] >= 0 && L[iEdge + 1] >= 0)
      return Fail("Echec ListOfNodePos[iEdge] >= 0 && ListOfNodePos[iEdge + 1] >= 0 \n");

    // h is half the group, rounded up. A side with fewer nodes than h gives what it has and the
    // other side supplies the rest.
    const int h = nbEdges % 2 == 0 ? nbEdges / 2 : (nbEdges + 1) / 2;
    int first = 0, last = 0;
    if (nbl < h)
    {
      first = iEdge - nbl + 1;
      last = iEdge + nbEdges - nbl;
    }
    else if (nbr < h)
    {
      first = iEdge + nbr - nbEdges + 1;
      last = iEdge + nbr;
    }
    else if (nbEdges % 2 == 0)
    {
      first = iEdge - h + 1;
      last = iEdge + h;
    }
    else
    {
      first = iEdge - h + 1;
      last = iEdge + h - 1;
      // An odd group leaves its middle vertex to the nearer node, the right one on a tie. For
      // nodes at 4 and 11 and vertices 5, 8, 10, the middle one is 3 from the right and 4 from the
      // left, so the run covers iEdge to iEdge + 2.
      if (N[iEdge + 1] - V[posgd + h] <= V[posgd + h] - N[iEdge])
      {
        first = iEdge - h + 2;
        last = iEdge + h;
      }
    }
    // The run is kept within the list of nodes.
    if (first < 0)
    {
      last -= first;
      first = 0;
    }
    if (last > n - 1)
    {
      first -= last - (n - 1);
      last = n - 1;
    }
    if (first < 0)
      return Fail("Echec nbl + nbr < nbEdges \n");

    if (first == last && L[first] < 0)
    {
      if (loopKind == Open)
      {
        // A lone vertex posgd + 1 must not sit beside a node whose number is not its direct
        // neighbour. The choice moves one node away from the side that would break the sequence.
        if (first >= 1 && L[first - 1] >= 0 && L[first - 1] != posgd && first + 1 <= n - 1)
        {
          first = last = first + 1;
          TraceMatching("Solution modification of inconsistencies\n");
        }
        else if (first < n - 1 && L[first + 1] >= 0 && L[first + 1] != posgd + 2 && first >= 1)
        {
          first = last = first - 1;
          TraceMatching("Solution modification of inconsistencies\n");
        }
      }
      else if (loopKind == ClosedSeveralEdges &&
               ((first == n - 1 && L[0] >= 0) || (first == 0 && L[n - 1] >= 0)))
      {
        // Nodes 0 and n - 1 of a loop are one weld node, so when one of them has its vertex the
        // other cannot take a different one; the free node next to it is used.
        if (first == n - 1 && L[0] >= 0 && first >= 1 && L[first - 1] < 0)
        {
          first = last = first - 1;
          TraceMatching("Solution modification at extremities\n");
        }
        if (first == 0 && L[n - 1] >= 0 && n > 1 && L[1] < 0)
        {
          first = last = 1;
          TraceMatching("Solution modification at extremities\n");
        }
      }
    }

    int nLess = 0, nMore = 0;
    // Free nodes reduce the number left to place. Matched nodes that change vertex do not, and
    // they are counted by the direction of the change.
    for (int k = first, vertex = posgd + 1; k <= last; ++k, ++vertex)
    {
      if (L[k] < 0)
        --NbNodesToMove;
      else if (L[k] < vertex)
        ++nLess;
      else if (L[k] > vertex)
        ++nMore;
      L[k] = vertex;
    }
    // When a matched node moves to a higher vertex, the matched nodes just before it follow by one
    // to stay consecutive. Placing vertex 3 on the last of 0, -1, 1, 2 gives 0, -1, 2, 3, and
    // vertex 1 is left for the free node in a later pass. The ends of the list are not renumbered.
    if (nLess > 0)
      for (int k = first - 1; k >= 1 && L[k] >= 0; --k)
        ++L[k];
    if (nMore > 0)
      for (int k = last + 1; k <= n - 2 && L[k] >= 0; ++k)
        --L[k];
    if (NbNodesToMove < 0)
      return Fail("Echec NbNodesToMove < 0 \n");
  }
  return S_OK;
}

// Fills locations with a displaced copy of the support point for each vertex that a weld node
// should carry. The vertices themselves are not moved here.
HRESULT VyrQelTopSeamWeld::ComputeVerticesLocation(VyrQelTopWire* projection, double tolerance, VyrQelStSeedData& seed,
                                                   VyrQelMapPtrToPtr& locations)
{
  if (!projection)
    return E_INVALIDARG;
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTessSupport* support = _Manager->GetTessSupport();
  const int e = projection->GetNbEdge();
  if (!support || e == 0)
    return VYR_FAIL("the projection has no support or no edges");

  VyrQelArrayOfPtr objects;
  for (int i = 0; i < e; ++i)
    objects.Append(projection->GetEdges().GetAt(i));
  int n = 0;
  double* rawPoints = nullptr;
  const HRESULT projected = ComputeProjectionPoints(objects, 0, seed, 0, n, rawPoints, nullptr);
  std::unique_ptr<double[]> points(rawPoints);
  if (FAILED(projected) || !points || n == 0)
    return VYR_FAIL("the weld's points cannot be projected");

  std::unique_ptr<int[]> positions(new (std::nothrow) int[static_cast<std::size_t>(n)]);
  if (!positions)
    return E_OUTOFMEMORY;
  std::fill(positions.get(), positions.get() + n, -1);
  const int loopKind = !projection->IsLoop() ? Open : e == 1 ? ClosedOneEdge : ClosedSeveralEdges;
  VyrQelTessCurve* curve = projection->BuildCurve(1);
  if (!curve)
    return VYR_FAIL("the projection gives no curve");
  // The curve is released on every return below, failures included.
  struct CurveRelease
  {
    VyrQelTessCurve* curve;
    ~CurveRelease() { curve->Release(); }
  } releaseCurve{curve};
  std::unique_ptr<double[]> V(new (std::nothrow) double[static_cast<std::size_t>(e + 1)]);
  if (!V)
    return E_OUTOFMEMORY;
  V[0] = 0.0;
  VyrQelListOfTopologicalObject vertices;
  for (int i = 0; i < e; ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = projection->GetEdge(i, &orientation);
    V[static_cast<std::size_t>(i + 1)] = V[static_cast<std::size_t>(i)] + (edge ? edge->GetLengthOnTess() : 0.0);
    VyrQelTopVertex* v0 = nullptr;
    VyrQelTopVertex* v1 = nullptr;
    if (edge)
      edge->GetCurrentVertices(v0, v1);
    if (!v0 || !v1)
      continue;
    // Vertices are collected in walking order, the start of each edge and then the end of the last
    // one, so that a vertex number from the matching also indexes this list.
    vertices.Append(orientation > 0 ? v0 : v1);
    if (i == e - 1)
      vertices.Append(orientation > 0 ? v1 : v0);
  }
  // The summed edge lengths may differ slightly from the curve's length. The last value is taken
  // from the curve, so that it agrees with the end nodes set by the matching.
  V[static_cast<std::size_t>(e)] = CurveLength(curve) - DBL_EPSILON;

  int toMove = vertices.Size();
  if (loopKind != Open)
  {
    // A loop's last point is dropped, and the matching adds a closing node in its place, so
    // positions stays large enough. With four edges there are five list entries: a loop asks for 4
    // and an open wire for 5, and the matching takes off 1 or 2, leaving the 3 interior vertices
    // either way.
    --n;
    toMove = loopKind == ClosedOneEdge ? 0 : vertices.Size() - 1;
  }
  if (n < toMove)
    return VYR_FAIL("fewer points than vertices to move");

  double startAbscissa = -1.0;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  double* rawAbscissas = nullptr;
  VYR_TRY(ProjectOnSupport(curve, loopKind, n, 0, scale, points.get(), rawAbscissas));
  std::unique_ptr<double[]> abscissas(rawAbscissas);
  VYR_TRY(MatchNodesLocationWithTopology(curve, loopKind, n, abscissas.get(), e, V.get(), toMove, tolerance,
                                         positions.get(), startAbscissa));
  for (int i = 0; i < n; ++i)
  {
    if (positions[static_cast<std::size_t>(i)] < 0)
      continue;
    const bool end = i == 0 || i == n - 1;
    // The end vertices of an open wire keep their place.
    if (loopKind == Open && end)
      continue;
    // The matching overwrote the loop's end abscissas with the curve's ends; startAbscissa still
    // holds where the seam's node really lies.
    const double a = loopKind != Open && end ? startAbscissa : abscissas[static_cast<std::size_t>(i)];
    double xyz[3];
    int segment = 0;
    curve->GetCoorOnTess(a, segment, xyz);
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(positions[static_cast<std::size_t>(i)]));
    if (!vertex)
      return VYR_FAIL("a vertex to place is missing");
    void* existing = nullptr;
    // The first position recorded for a vertex wins, and the distance to the new one is computed
    // for the trace alone.
    if (locations.Lookup(vertex, existing) >= 0 && existing)
    {
      if (VyrTrace* print = Print())
      {
        double at[3];
        static_cast<VyrQel2DPointOnSupport*>(existing)->GetCoordinates(at);
        const double d = std::sqrt((at[0] - xyz[0]) * (at[0] - xyz[0]) + (at[1] - xyz[1]) * (at[1] - xyz[1]) +
                                   (at[2] - xyz[2]) * (at[2] - xyz[2]));
        print->TraPrint("VyrQelTopSeamWeld::ComputeVerticesLocation: Position already existing for vertex = %u, dist = %f \n",
                        vertex->GetTag(), d);
      }
      continue;
    }
    // The copy is stored in locations and is not freed here.
    auto* clone = static_cast<VyrQel2DPointOnSupport*>(vertex->GetPointOnSupport()->Clone());
    if (!clone)
      return VYR_FAIL("the point of a vertex to move cannot be copied");
    clone->SetCoordinates(xyz);
    locations.Add(vertex, clone);
  }
  return S_OK;
}
