// The seam-weld distribution's support and points: the tessellated curve the wires lie on, and the
// points of each partition's node list located on it.
#include "VyrQelStSeamWeld.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStSeamWeldLocal.h"
#include "VyrQelStServices.h"
#include "VyrQelStSeamWeldWire.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using namespace VyrQelStSeamWeldLocal;

namespace
{
// The factor 1.0001 widens the margin a little, so that a node moved by exactly a thousandth still
// passes the comparison despite rounding. A mesh size of 10 gives 0.010001.
constexpr double kOnVertexRatio = 0.001 * 1.0001;  // of the mesh size: the matching's margin around vertices
}  // namespace

// Gives the curve along the wire and the abscissa of each partition's ends on it, m + 1 values
// that the caller frees with delete[]. The closure is 0 for an open wire, 1 for one that returns
// to its first vertex and 2 when a partition has no vertices. On failure lengths stays null.
HRESULT VyrQelStSeamWeld::BuildSupport(const VyrQelStListOfPartitions& partitions, const VyrRawCollint* orientations,
                                       VyrQelTessCurve*& curve, VyrQelStListOfPartitions& vertices, double*& lengths,
                                       int& closure)
{
  curve = nullptr;
  lengths = nullptr;
  closure = 0;
  vertices.Reset();
  if (!orientations)
    return E_INVALIDARG;
  const int m = partitions.GetNumberOf();
  if (m == 0)
    return VYR_FAIL("the wire has no partitions");
  std::unique_ptr<double[]> cumulative(new (std::nothrow) double[static_cast<std::size_t>(m) + 1]);
  if (!cumulative)
    return E_OUTOFMEMORY;
  cumulative[0] = 0.0;
  for (int k = 0; k < m; ++k)
  {
    VyrIQelStPartition* partition = partitions[k];
    double length = 0.0;
    VYR_TRY(VyrQelStServices::ComputeLength(partition, length));
    cumulative[static_cast<std::size_t>(k) + 1] = cumulative[static_cast<std::size_t>(k)] + length;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = partition ? partition->GetFathers(n) : nullptr;
    if (n == 0)
    {
      closure = 2;
      continue;
    }
    if (n < 2 || !fathers || !fathers[0] || !fathers[1])
      return VYR_FAIL("an open partition of the wire lacks an end vertex");
    const bool along = (*orientations)[k + 1] > 0;
    // The first partition adds both its ends and each later one just its far end, so m open
    // partitions give m + 1 vertices in wire order.
    if (k == 0)
      vertices.Add(along ? fathers[0] : fathers[1]);
    vertices.Add(along ? fathers[1] : fathers[0]);
  }
  // The repeated vertex stays at the end of the list; ComputePointsLocation leaves it out of its
  // count.
  if (closure != 2 && vertices.GetNumberOf() > 1 && vertices[vertices.GetNumberOf() - 1] == vertices[0])
    closure = 1;

  std::vector<VyrIQelStPartition*> list(static_cast<std::size_t>(m));
  std::vector<int> signs(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k)
  {
    list[static_cast<std::size_t>(k)] = partitions[k];
    signs[static_cast<std::size_t>(k)] = (*orientations)[k + 1];
  }
  VYR_TRY(VyrQelExtIStPartition1D::BuildGeometry(m, list.data(), signs.data(), curve));
  if (!curve)
    return VYR_FAIL("no curve is built along the wire");
  const int points = curve->GetNumberOfPoints();
  const double curveLength = points > 0 ? curve->GetAbscissa()[points - 1] : 0.0;
  // The tessellated curve and the summed partition lengths can differ, so the ends are scaled onto
  // the curve. Lengths 4 and 6 on a curve of 9.9 turn 0, 4, 10 into 0, 3.96, 9.9. The test avoids
  // dividing by a zero length.
  if (cumulative[static_cast<std::size_t>(m)] > DBL_EPSILON)
  {
    const double ratio = curveLength / cumulative[static_cast<std::size_t>(m)];
    for (int k = 1; k <= m; ++k)
      cumulative[static_cast<std::size_t>(k)] *= ratio;
  }
  // Set outright so that the last end equals the curve's length without a rounding error.
  cumulative[static_cast<std::size_t>(m)] = curveLength;
  lengths = cumulative.release();
  return S_OK;
}

// Fills wire with the nodes' abscissas on the support and the vertex each one stands on. The order
// matters: the points are projected first, imposed abscissas and proximity nodes are then applied,
// and the vertices are matched last, to nodes that already have their final places.
HRESULT VyrQelStSeamWeld::ComputePointsLocation(const VyrQelStListOfPartitions& partitions,
                                                const VyrRawCollint& orientations, WireNodes& wire)
{
  const int m = partitions.GetNumberOf();
  if (!_studio)
    return E_INVALIDARG;
  if (m == 0)
    return E_UNEXPECTED;
  const double h = _studio->GetMeshSize();
  wire.imposedWire = HasImposedDistribution(partitions);

  int existing = 0;
  // These nodes only add to the room asked for; a wire with an imposed distribution takes none.
  if (!wire.imposedWire)
    for (int k = 0; k < m; ++k)
    {
      VyrIQelStPartition* partition = partitions[k];
      if (partition && partition->GetMeshState() != VyrQelStMeshMeshed && !HasOwnImposedDistribution(partition))
        existing += CountCompositionNodes(partition, nullptr);
    }

  VyrQelArrayOfPtr objects;
  for (int k = 0; k < m; ++k)
    objects.Append(partitions[k]);
  double* points = nullptr;
  VyrRawCollint fixed;
  int n = 0;
  const HRESULT distributed = _topSeamWeld.ComputeProjectionPoints(objects, 1, _seed, existing, n, points, &fixed);
  // Takes the array before the result is tested, so it is freed on failure too.
  std::unique_ptr<double[]> coordinates(points);
  if (FAILED(distributed) || !points || n == 0)
    return VYR_FAIL("the weld projects no points on the wire");

  wire.capacity = existing + 2 * n;
  wire.locations.assign(static_cast<std::size_t>(wire.capacity) + 1, -1);
  double* lengths = nullptr;
  VyrQelTessCurve* curve = nullptr;
  VYR_TRY(BuildSupport(partitions, &orientations, curve, wire.vertices, lengths, wire.closure));
  wire.curve = curve;
  // Copied into the wire, after which the raw array is of no more use. The wire keeps the curve as
  // well, since ComputePoints evaluates positions on it.
  wire.lengths.assign(lengths, lengths + m + 1);
  delete[] lengths;

  int nv = wire.vertices.GetNumberOf();
  int nodes = n;
  // On a closed wire the last vertex and the last point coincide with the first, so each is
  // counted once: 5 listed vertices and 12 points become 4 and 11. A loop without vertices has
  // just the point to drop.
  if (wire.closure == 1)
  {
    --nv;
    --nodes;
  }
  else if (wire.closure == 2)
  {
    nv = 0;
    --nodes;
  }
  // Each vertex needs a node of its own to stand on.
  if (nodes < nv)
    return VYR_FAIL("the wire has fewer nodes than vertices");

  const VyrIQelStudio* studio = _studio;
  const double scale = const_cast<VyrIQelStudio*>(studio)->GetGeometricScale();
  double* abscissas = nullptr;
  VYR_TRY(VyrQelTopSeamWeld::ProjectOnSupport(curve, wire.closure, nodes, existing + nodes, scale, coordinates.get(),
                                              abscissas));
  std::unique_ptr<double[]> projected(abscissas);
  if (wire.closure != 0 && !curve->IsClose())
    curve->SetClose();
  wire.abscissas.assign(projected.get(), projected.get() + nodes);
  wire.abscissas.reserve(static_cast<std::size_t>(wire.capacity) + 1);
  wire.n = nodes;

  VYR_TRY(UpdateWithImposedAbscissas(partitions, curve, wire.n, wire.abscissas.data()));
  if (!wire.imposedWire)
  {
    VYR_TRY(UpdateWithImposedProximityNodes(partitions, orientations, curve, wire.closure, wire.n, h,
                                            wire.lengths.data(), wire.abscissas, fixed, wire.proximity));
  }
  // Matching may add one node on a closed wire.
  wire.capacity = std::max(wire.capacity, wire.n + 1);
  // The matching works through raw pointers and cannot enlarge the vectors, so both get their full
  // size beforehand. All locations start at -1, meaning no vertex.
  wire.abscissas.resize(static_cast<std::size_t>(wire.capacity) + 1, 0.0);
  wire.locations.assign(static_cast<std::size_t>(wire.capacity) + 1, -1);
  VYR_TRY(VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, wire.closure, wire.n, wire.abscissas.data(), m,
                                                            wire.lengths.data(), nv, h, wire.locations.data(),
                                                            wire.closingAbscissa));
  return S_OK;
}

// Meshes the wire's partitions one after the other into the caller's buffers. The caller must have
// set offsets[0], because each block's end is added to its start, and parameters must point into
// _parameters, from which the remaining room is worked out.
HRESULT VyrQelStSeamWeld::ComputePoints(const VyrQelStListOfPartitions& partitions, const VyrRawCollint& orientations,
                                        int* offsets, double* parameters, VyrQelPointOnSupport** points)
{
  if (!_studio || !offsets || !parameters || !points)
    return E_INVALIDARG;
  const int m = partitions.GetNumberOf();
  if (m == 0)
    return E_UNEXPECTED;
  WireNodes wire;
  const HRESULT located = ComputePointsLocation(partitions, orientations, wire);
  if (FAILED(located))
    return located;
  VYR_TRY(UpdateWithImposedNumberOfEdges(partitions, wire.n, wire.capacity, wire.closure, wire.lengths.data(),
                                         wire.abscissas, wire.locations, wire.proximity));

  const std::vector<double>& L = wire.lengths;
  const int n = wire.n;
  const int* loc = wire.locations.data();
  const double* A = wire.abscissas.data();
  const int limit = _capacity - static_cast<int>(parameters - _parameters);
  // k is the current partition, w the next free slot and s the slot where the current partition's
  // block begins.
  int k = 0, w = 0, s = 0;
  // Chooses the end of the partition nearer to the node's vertex, then swaps it for a reversed
  // partition. With ends at 0, 4, 10, vertex 2 lies at distance 6 from the start of partition 1
  // and 0 from its end, which gives 1, or 0 when reversed.
  auto endParameter = [&](int node, int partition) {
    const double t = std::fabs(L[static_cast<std::size_t>(partition)] - L[static_cast<std::size_t>(loc[node])]) >
                             std::fabs(L[static_cast<std::size_t>(partition) + 1] - L[static_cast<std::size_t>(loc[node])])
                         ? 1.0
                         : 0.0;
    return orientations[partition + 1] <= 0 ? 1.0 - t : t;
  };
  for (int i = 0; i < n && k < m; ++i)
  {
    // The flag lets a caller tell full buffers from a failed allocation, which has the same error
    // code.
    if (w >= limit)
    {
      _outOfRoom = true;
      return E_OUTOFMEMORY;
    }
    const double a = L[static_cast<std::size_t>(k)];
    const double b = L[static_cast<std::size_t>(k) + 1];
    double t = 0.0;
    if (loc[i] < 0)
    {
      // A node between vertices takes its share of the partition's length: abscissa 7 between 4
      // and 10 gives 0.5. A partition of no length gets the middle instead of a division by zero.
      t = b - a > DBL_EPSILON ? (A[i] - a) / (b - a) : 0.5;
      if (orientations[k + 1] <= 0)
        t = 1.0 - t;
    }
    else
      t = endParameter(i, k);
    parameters[w++] = t;

    const bool end = i == 0 || i == n - 1;
    // The two ends of an open wire get no position here; inner vertices and the closing one do.
    if (loc[i] >= 0 && !(wire.closure == 0 && end))
    {
      // On a closed wire the matching may hand back a separate abscissa for the closing vertex; a
      // negative value means there is none.
      double u = wire.closure != 0 && end && wire.closingAbscissa >= 0.0 ? wire.closingAbscissa : A[i];
      // The matching keeps interior nodes a thousandth of the size off the vertices; a node that stood
      // on its vertex leaves the vertex where it is.
      const double vertexAbscissa = L[static_cast<std::size_t>(loc[i])];
      if (std::fabs(u - vertexAbscissa) <= kOnVertexRatio * _studio->GetMeshSize())
        u = vertexAbscissa;
      double xyz[3];
      int segment = 0;
      wire.curve->GetCoorOnTess(u, segment, xyz);
      // A loop has no vertex, so the partition itself serves as the key for the position.
      VyrIQelStPartition* vertex = wire.closure == 2 ? partitions[k] : wire.vertices[loc[i]];
      if (!vertex)
        return VYR_FAIL("a vertex of the wire is missing");
      // Junctions are passed over, and a vertex that already has a position keeps the first one.
      if (!_junctions.IsIn(vertex))
      {
        void* found = nullptr;
        if (_vertexPositions.Lookup(vertex, found) < 0)
        {
          if (VyrQelPointOnSupport* position = vertex->CreatePoint())
          {
            position->SetCoordinates(xyz);
            _vertexPositions.Add(vertex, position);
          }
        }
        else if (VyrTrace* print = VyrQelTraceServices::_Print)
          print->TraPrint("VyrQelStSeamWeld::ComputePoints Position already existing for partition = %u \n",
                          vertex->GetTag());
      }
    }

    // A block ends at each vertex node after the first node, and at the last node whether or not
    // it carries a vertex.
    if ((i > 0 && loc[i] >= 0) || i == n - 1)
    {
      // Along a reversed partition the parameters were written in falling order; turning the block
      // round makes them rise, as on the others.
      if (orientations[k + 1] < 0)
        std::reverse(parameters + s, parameters + w);
      offsets[k + 1] = offsets[k] + (w - s);
      VyrQelStMesher1D mesher;
      VYR_TRY(mesher.SetSupport(partitions[k]));
      VYR_TRY(mesher.Compute(w - s, parameters + s));
      int count = 0;
      VyrQelPointOnSupport** computed = nullptr;
      VYR_TRY(mesher.GetComputedPoints(count, computed));
      // Frees the array of pointers, not the points in it.
      std::unique_ptr<VyrQelPointOnSupport*[]> held(computed);
      // The offsets were already set from the number asked for, so another count would put the
      // following blocks out of step.
      if (count < 2 || !computed || count != w - s)
        return VYR_FAIL("the mesher returns another number of points than asked");
      for (int j = 0; j < count; ++j)
      {
        if (!computed[j])
          return VYR_FAIL("the mesher returns a null point");
        // The mesher lives only for this block, so clones are stored for use after it.
        points[s + j] = computed[j]->Clone();
      }
      ++k;
      s = w;
      // The vertex node also begins the next partition, so it is written a second time with that
      // partition's parameter. Five nodes with a vertex on the third give blocks of 3 and 3, six
      // parameters in all. The extra slot needs its own check for room.
      if (i < n - 1 && k < m)
      {
        if (w >= limit)
        {
          _outOfRoom = true;
          return E_OUTOFMEMORY;
        }
        parameters[w++] = endParameter(i, k);
      }
    }
  }
  // Every partition of the wire needs its block of nodes.
  return k == m ? S_OK : E_FAIL;
}
