// Where seam welds of one mesh part meet (a common vertex, a crossing, a stretch run side by side),
// their nodes must lie at the same places: the other welds impose abscissas on each wire of the weld
// being distributed, and the wire's nodes are moved onto them. How the other welds impose them lives
// in VyrQelStSeamWeldImposed.cpp.
#include "VyrQelStSeamWeld.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStSeamWeldLocal.h"
#include "VyrQelStSeamWeldNodes.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace VyrQelStSeamWeldLocal;

namespace Nodes = VyrQelStSeamWeldNodes;

namespace
{
constexpr double kAssignmentRatio = 0.005;   // of scale x length

// Gives the trace only while it is active, so callers need a single test for null.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

// Records one point abscissa under wireKey. The two maps go together: entry i of the values and
// entry i of the kinds describe the same abscissa, so both lists are created and extended in step.
// The maps own the lists until ClearImposedAbscissas frees them.
HRESULT VyrQelStSeamWeld::AddImposedAbscissas(double abscissa, VyrIQelStPartition* wireKey,
                                              VyrQelMapPtrToPtr& abscissaMap, VyrQelMapPtrToPtr& kindMap)
{
  if (!wireKey)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  const double duplicate = kDuplicateRatio * _studio->GetMeshSize();
  void* found = nullptr;
  if (abscissaMap.Lookup(wireKey, found) < 0 || !found)
  {
    found = new VyrRawColldouble();
    abscissaMap.Add(wireKey, found);
    kindMap.Add(wireKey, new VyrRawCollint());
  }
  void* kindsFound = nullptr;
  kindMap.Lookup(wireKey, kindsFound);
  auto& values = *static_cast<VyrRawColldouble*>(found);
  auto& kinds = *static_cast<VyrRawCollint*>(kindsFound);
  // Only points count as duplicates, and the earlier one is kept. The bounds of a range stay
  // separate even when a point falls on them.
  for (int i = 1; i <= values.Size(); ++i)
    if (kinds[i] == Point && std::fabs(values[i] - abscissa) < duplicate)
      return S_OK;
  values.Append(abscissa);
  kinds.Append(Point);
  return S_OK;
}

// Collects the end vertices of the edges, skipping closed edges that have none. Neighbouring edges
// share a vertex, so three edges in an open chain give 6 entries, of which 4 remain.
HRESULT VyrQelStSeamWeld::BuildListOf0DPartitions(const VyrQelStListOfPartitions& partitions,
                                                  VyrQelStListOfPartitions& vertices)
{
  vertices.Reset();
  for (int k = 0; k < partitions.GetNumberOf(); ++k)
  {
    VyrIQelStPartition* partition = partitions[k];
    if (!partition || partition->GetDimension() != 1)
      continue;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = partition->GetFathers(n);
    if (n >= 2 && fathers && fathers[0] && fathers[1] && fathers[0]->GetDimension() == 0 &&
        fathers[1]->GetDimension() == 0)
    {
      vertices.Add(fathers[0]);
      vertices.Add(fathers[1]);
    }
  }
  vertices.RemoveDuplicates();
  return S_OK;
}

// The maps hold bare void pointers, so each value must be cast back to the list type it was
// created with before it is deleted.
void VyrQelStSeamWeld::ClearImposedAbscissas(VyrQelMapPtrToPtr& abscissaMap, VyrQelMapPtrToPtr& kindMap)
{
  for (int i = 0; i < abscissaMap.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (abscissaMap.GetElement(i, key, value))
      delete static_cast<VyrRawColldouble*>(value);
  }
  for (int i = 0; i < kindMap.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (kindMap.GetElement(i, key, value))
      delete static_cast<VyrRawCollint*>(value);
  }
  abscissaMap.Initialize(32, 100);
  kindMap.Initialize(32, 100);
}

// Moves the n nodes of a wire onto its imposed abscissas in place. The nodes at the ends are
// settled first, then the interior ones with their conflicts, and only then are positions changed,
// ranges before points.
HRESULT VyrQelStSeamWeld::UpdateWithImposedAbscissas(const VyrQelStListOfPartitions& partitions,
                                                     VyrQelTessCurve* curve, int n, double* abscissas)
{
  if (!_studio || !curve || !abscissas)
    return E_INVALIDARG;
  if (partitions.GetNumberOf() == 0 || n == 0)
    return E_UNEXPECTED;
  VyrRawColldouble* values = nullptr;
  VyrRawCollint* kinds = nullptr;
  // The wire's list is filed under one of its partitions, so the first one with a non-empty list
  // is used. Without such a list the nodes stay where they are.
  for (int k = 0; k < partitions.GetNumberOf() && !values; ++k)
  {
    void* found = nullptr;
    void* kindsFound = nullptr;
    if (_imposedAbscissas.Lookup(partitions[k], found) >= 0 && found &&
        !static_cast<VyrRawColldouble*>(found)->IsEmpty() && _imposedKinds.Lookup(partitions[k], kindsFound) >= 0)
    {
      values = static_cast<VyrRawColldouble*>(found);
      kinds = static_cast<VyrRawCollint*>(kindsFound);
    }
  }
  if (!values || !kinds)
    return S_OK;
  const double L = Length(curve);
  // With a scale of 1 and a length of 200 the tolerance is 1.
  const double tol = _studio->GetGeometricScale() * L * kAssignmentRatio;
  const int m = values->Size();
  std::vector<int> nodeOf(static_cast<std::size_t>(m) + 1, -1);
  std::vector<int> abscissaOf(static_cast<std::size_t>(n), 0);  // 1-based abscissa index, 0 none
  auto a = [&](int j) { return (*values)[j]; };
  auto kind = [&](int j) { return (*kinds)[j]; };
  // Keeps both directions of the assignment up to date. With j = 0 it only frees the node.
  auto assign = [&](int node, int j) {
    abscissaOf[static_cast<std::size_t>(node)] = j;
    if (j > 0)
      nodeOf[static_cast<std::size_t>(j)] = node;
  };
  auto unassign = [&](int j) {
    const int node = nodeOf[static_cast<std::size_t>(j)];
    // The node may have passed to another abscissa since, and that assignment must survive.
    if (node >= 0 && abscissaOf[static_cast<std::size_t>(node)] == j)
      abscissaOf[static_cast<std::size_t>(node)] = 0;
    nodeOf[static_cast<std::size_t>(j)] = -1;
  };

  for (int j = 1; j <= m; ++j)
  {
    if (a(j) <= tol)
    {
      if (abscissaOf[0])
        unassign(abscissaOf[0]);
      assign(0, j);
    }
    else if (a(j) >= L - tol)
    {
      if (abscissaOf[static_cast<std::size_t>(n - 1)])
        unassign(abscissaOf[static_cast<std::size_t>(n - 1)]);
      assign(n - 1, j);
    }
  }
  if (curve->IsClose())
  {
    // On a closed curve both ends are the same place, so only one end node may be held there: the
    // one nearer to it.
    if (abscissaOf[0] && abscissaOf[static_cast<std::size_t>(n - 1)])
    {
      if (L - abscissas[n - 1] <= abscissas[0])
        unassign(abscissaOf[0]);
      else
        unassign(abscissaOf[static_cast<std::size_t>(n - 1)]);
    }
    // If the opposite end node already lies at the closing point, the remaining assignment is
    // dropped too, or two nodes would meet there.
    if (abscissaOf[0] && !abscissaOf[static_cast<std::size_t>(n - 1)] && abscissas[n - 1] > L - tol)
      unassign(abscissaOf[0]);
    else if (!abscissaOf[0] && abscissaOf[static_cast<std::size_t>(n - 1)] && abscissas[0] < tol)
      unassign(abscissaOf[static_cast<std::size_t>(n - 1)]);
  }

  VyrTrace* print = Print();
  for (int j = 1; j <= m; ++j)
  {
    if (!(a(j) > tol && a(j) < L - tol))
      continue;
    const int q = Nodes::NearestNode(abscissas, n, a(j), L);
    if (q < 0)
      continue;
    const int held = abscissaOf[static_cast<std::size_t>(q)];
    if (!held)
    {
      // The end nodes are not moved onto an interior abscissa.
      if (q != 0 && q != n - 1)
        assign(q, j);
      continue;
    }
    const bool heldPoint = kind(held) == Point, newPoint = kind(j) == Point;
    // When a point and a range bound nearly coincide, the range bound gets the node and the point
    // is dropped, whichever came first.
    if (heldPoint != newPoint && std::fabs(a(held) - a(j)) < tol)
    {
      if (heldPoint)
      {
        unassign(held);
        assign(q, j);
      }
      continue;
    }
    // Two range bounds may share a node, as where one range ends and the next begins. The new one
    // only notes the node, without taking it over.
    if (!heldPoint && !newPoint)
    {
      nodeOf[static_cast<std::size_t>(j)] = q;
      continue;
    }
    // Nearest free nodes on either side of q; -1 and n mean that there is none.
    int indp = -1, inds = n;
    for (int i = q; i >= 0; --i)
      if (!abscissaOf[static_cast<std::size_t>(i)])
      {
        indp = i;
        break;
      }
    for (int i = q; i < n; ++i)
      if (!abscissaOf[static_cast<std::size_t>(i)])
      {
        inds = i;
        break;
      }
    const bool newNearer = std::fabs(a(j) - abscissas[q]) <= std::fabs(a(held) - abscissas[q]);
    // Moves the assignments of nodes [from, to] by one node up (+1) or down (-1).
    auto shift = [&](int from, int to, int by) {
      // Starts from the far end so that no assignment is overwritten before it has been moved.
      if (by > 0)
        for (int i = to; i >= from; --i)
          assign(i + 1, abscissaOf[static_cast<std::size_t>(i)]);
      else
        for (int i = from; i <= to; ++i)
          assign(i - 1, abscissaOf[static_cast<std::size_t>(i)]);
    };
    const char* solved = nullptr;
    // Makes room for j while keeping the assignments in order along the wire and the end nodes
    // untouched. With nodes 5 and 6 held, 7 free and j beyond the holder of 5, the abscissa of 6
    // moves to 7 and j takes 6; with takeQ and 4 free, the holder moves to 4 and j takes 5.
    auto tryOption = [&](bool takeQ) {
      if (a(held) < a(j))
      {
        if (!takeQ && inds < n - 1)
        {
          shift(q + 1, inds - 1, 1);
          assign(q + 1, j);
          solved = "Cas-1";
        }
        else if (takeQ && indp >= 1)
        {
          shift(indp + 1, q, -1);
          assign(q, j);
          solved = "Cas-2";
        }
      }
      else
      {
        if (!takeQ && indp >= 1)
        {
          shift(indp + 1, q - 1, -1);
          assign(q - 1, j);
          solved = "Cas-3";
        }
        else if (takeQ && inds < n - 1)
        {
          shift(q, inds - 1, 1);
          assign(q, j);
          solved = "Cas-3";
        }
      }
      return solved != nullptr;
    };
    // The nearer abscissa gets q if there is room for that, otherwise the other way round is
    // tried. If both fail, j stays without a node.
    if (!tryOption(newNearer))
      tryOption(!newNearer);
    if (print)
    {
      if (solved)
        print->TraPrint("VyrQelStSeamWeld::UpdateWithImposedAbscissas %s NbPoints=%d pos=%d indp=%d inds=%d \n", solved,
                        n, q, indp, inds);
      else
        print->TraPrint("VyrQelStSeamWeld::UpdateWithImposedAbscissas Conflict not solved NbPoints=%d pos=%d indp=%d inds=%d \n",
                        n, q, indp, inds);
    }
  }

  if (!HasImposedDistribution(partitions))
    for (int j = 1; j < m; ++j)
    {
      if (kind(j) != RangeStart || kind(j + 1) != RangeEnd)
        continue;
      const int s = nodeOf[static_cast<std::size_t>(j)];
      const int e = nodeOf[static_cast<std::size_t>(j + 1)];
      if (s >= 0)
        abscissas[s] = std::min(a(j), L);
      if (e >= 0)
        abscissas[e] = std::min(a(j + 1), L);
      if (s >= 0 && e >= 0 && e - s > 1)
      {
        const double step = (abscissas[e] - abscissas[s]) / (e - s);
        // Nodes inside a range go a third of the way towards even spacing. For a range from 10 to
        // 40 over nodes 2 to 5 the step is 10, and node 3 at 17 goes to (34 + 10 + 10) / 3 = 18.
        for (int i = 1; i < e - s; ++i)
          abscissas[s + i] = (2.0 * abscissas[s + i] + abscissas[s] + i * step) * 0.33333333;
      }
    }
  // Points are written last so that they prevail over the spacing just made within a range.
  for (int node = 0; node < n; ++node)
  {
    const int j = abscissaOf[static_cast<std::size_t>(node)];
    if (j > 0 && kind(j) == Point)
      abscissas[node] = std::min(a(j), L);
  }
  return S_OK;
}
