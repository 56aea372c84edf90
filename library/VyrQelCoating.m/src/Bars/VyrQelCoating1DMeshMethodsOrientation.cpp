// The edges that local specifications name along geometric edges, and the direction of their bars:
// the mesh edges on a geometric edge are grouped into chains, and each chain is oriented from one of
// its edges, projected on the geometric edge.
#include "VyrQelCoating1DMeshMethods.h"

#include "VyrBody.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrDomain.h"
#include "VyrEdge.h"
#include "VyrIPvqDistancePointBody.h"
#include "VyrIQelMeshPart.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqDistanceMinPtCrv.h"
#include "VyrPvqTopTools.h"
#include "VyrQelEdge.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <unordered_map>

namespace
{

constexpr double kNoDistanceLimit = 1e20;  // the projections search the whole edge
// Distinct from 0, which already means no relation within a chain. HashLocalSpecMeshEdges tests
// for this value before it multiplies signs; a 2 let through would end up in the stored direction.
constexpr int kUnknownOrientation = 2;     // neither +1 nor -1

// The node of a mesh edge at which another one meets it, as the relative orientation of the second:
// +1 head to tail, -1 head to head or tail to tail, 0 when they share no end.
int RelativeOrientation(const void* a0, const void* a1, const void* b0, const void* b1)
{
  // The head-to-tail test comes first, so (n1, n2) and (n2, n1), which share both nodes, give +1.
  // For (n1, n2) and (n3, n2) only the second ends match, which gives -1.
  if (a1 == b0 || a0 == b1)
    return 1;
  if (a0 == b0 || a1 == b1)
    return -1;
  return 0;
}

}  // namespace

// The wires of a path's body are read whole, so the map also receives edges that the caller did
// not list. The lists count from 1 and run in parallel: paths[i] supplies the body for edges[i].
void VyrQelCoating1DMeshMethods::InitializeDomainOrientation(int count, const VyrListPtrVyrCell& edges,
                                                             const VyrQelListOfPath& paths,
                                                             std::map<VyrCell*, int>& orientations) const
{
  for (int i = 1; i <= count; ++i)
  {
    VyrCell* edge = edges[i];
    VyrBody* body = paths[i] ? paths[i]->GetBody() : nullptr;
    // An edge already in the map came with a body read earlier, so a body shared by several edges
    // is walked again only for an edge that its wires did not contain.
    if (!edge || !body || orientations.count(edge))
      continue;
    for (int d = 1; d <= body->GetNumberOfDomains(); ++d)
    {
      const VyrDomain* domain = body->GetDomain(d);
      if (!domain || domain->GetDimension() != 1)
        continue;
      for (int c = 1; c <= domain->GetNumberOfCells(); ++c)
      {
        VyrOrientation orientation = VyrOrientationUnknown;
        VyrCell* cell = domain->GetCell(c, &orientation);
        orientations[cell] = orientation == VyrOrientationSame       ? 1
                             : orientation == VyrOrientationReversed ? -1
                                                                     : kUnknownOrientation;
      }
    }
  }
}

// Groups edges that share nodes and gives each a sign relative to the first edge of its chain.
// Chain c covers order[starts[c]] up to, but not including, order[starts[c + 1]], and orientations
// runs parallel to order. With no edge at all, starts is {0} and a loop over the chains does
// nothing.
HRESULT VyrQelCoating1DMeshMethods::ComputeMeshEdgesOrientation(const VyrQelHashBPTab& edges, Chains& chains) const
{
  const int count = edges.Size();
  chains = {};
  // The result stays usable after a failure: one chain in table order with sign 0, which makes
  // HashLocalSpecMeshEdges project each edge by itself instead of passing a direction along.
  const auto fallBack = [&](HRESULT failure) {
    chains.order.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      chains.order[static_cast<std::size_t>(i)] = i;
    chains.starts = {0, count};
    chains.orientations.assign(static_cast<std::size_t>(count), 0);
    return failure;
  };
  if (count == 1)
  {
    chains.order = {0};
    chains.starts = {0, 1};
    chains.orientations = {1};
    return S_OK;
  }

  std::vector<std::pair<const void*, const void*>> ends(static_cast<std::size_t>(count));
  // Edges listed by end node, so that neighbours are found without comparing every pair.
  std::unordered_map<const void*, std::vector<int>> atNode;
  for (int i = 0; i < count; ++i)
  {
    edges.Get(i, ends[static_cast<std::size_t>(i)].first, ends[static_cast<std::size_t>(i)].second);
    atNode[ends[static_cast<std::size_t>(i)].first].push_back(i);
    atNode[ends[static_cast<std::size_t>(i)].second].push_back(i);
  }

  std::vector<int> relative(static_cast<std::size_t>(count), 0);
  std::vector<bool> visited(static_cast<std::size_t>(count), false);
  for (int start = 0; start < count; ++start)
  {
    if (visited[static_cast<std::size_t>(start)])
      continue;
    chains.starts.push_back(static_cast<int>(chains.order.size()));
    visited[static_cast<std::size_t>(start)] = true;
    relative[static_cast<std::size_t>(start)] = 1;
    chains.order.push_back(start);
    // Breadth first, in visit order; a node where three or more edges meet ends the chain.
    for (std::size_t k = chains.order.size() - 1; k < chains.order.size(); ++k)
    {
      const int current = chains.order[k];
      const auto [c0, c1] = ends[static_cast<std::size_t>(current)];
      for (const void* node : {c0, c1})
      {
        const std::vector<int>& around = atNode[node];
        if (around.size() > 2)
          continue;
        for (const int other : around)
        {
          if (visited[static_cast<std::size_t>(other)])
            continue;
          // Marked when queued rather than when processed, so an edge that a closed loop reaches
          // from both sides enters the order once.
          visited[static_cast<std::size_t>(other)] = true;
          const auto [o0, o1] = ends[static_cast<std::size_t>(other)];
          // Signs multiply along the chain. For (n1, n2), (n3, n2), (n3, n4) the first has 1, the
          // second 1 * -1 = -1 and the third -1 * -1 = 1: with the second reversed, all three run
          // from n1 to n4.
          relative[static_cast<std::size_t>(other)] =
              relative[static_cast<std::size_t>(current)] * RelativeOrientation(c0, c1, o0, o1);
          chains.order.push_back(other);
        }
      }
    }
  }
  // Closing entry, which gives the last chain an end like the others.
  chains.starts.push_back(static_cast<int>(chains.order.size()));
  for (const int edge : chains.order)
    chains.orientations.push_back(relative[static_cast<std::size_t>(edge)]);
  if (static_cast<int>(chains.order.size()) != count || static_cast<int>(chains.orientations.size()) != count)
    return fallBack(VYR_FAIL("the chains of mesh edges do not hold every edge once"));
  return S_OK;
}

// Prepares projection on the curve itself, which the caller chooses for exact topology. onCurve
// makes FollowsCurve compare curve parameters, and no body operator is created, so there is none
// to delete.
HRESULT VyrQelCoating1DMeshMethods::InitializeDistMinOperator(VyrEdge* edge, VyrQelPath* /*path*/,
                                                              DistanceOperator& distance) const
{
  distance = {};
  if (!edge || !edge->GetCurve())
    return VYR_FAIL("the geometric edge has no curve to project on");
  distance.edge = edge;
  distance.onCurve = true;
  return S_OK;
}

// Prepares a point-to-body search for the other edges. distance.edge is set last, once the
// operator exists, so a null edge tells the caller that no direction can be computed. The caller
// owns the operator left in distance.body.
HRESULT VyrQelCoating1DMeshMethods::InitializeDistMinOperator(VyrEdge* edge, DistanceOperator& distance) const
{
  distance = {};
  VyrListPtrVyrCell cells;
  cells.Append(edge);
  if (!edge || FAILED(VyrQelWdnServices::InitDistancePointBodyOperator(cells, nullptr, kNoDistanceLimit, distance.body)) ||
      !distance.body)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelCoating1DMeshMethods::InitializeDistMinOperator: Echec Init VyrIPvqDistancePointBody\n");
    distance.body = nullptr;
    return E_FAIL;
  }
  distance.edge = edge;
  return S_OK;
}

// Finds the curve parameter nearest to a point within the limits of the edge. S_OK means a
// projection was found, S_FALSE that the parameter is one of the limits, and E_FAIL that there is
// no curve and the parameter is untouched. S_FALSE passes a SUCCEEDED test, so compare with S_OK
// where the difference matters.
HRESULT VyrQelCoating1DMeshMethods::ExecuteDistMinOperator(const DistanceOperator& distance, const double point[3],
                                                           double& parameter) const
{
  const VyrCurve* curve = distance.edge ? distance.edge->GetCurve() : nullptr;
  if (!curve)
    return E_FAIL;
  VyrCrvLimits limits;
  distance.edge->GetLimits(limits);
  const VyrMathPoint at(point[0], point[1], point[2]);
  VyrPvqDistanceMinPtCrv* nearest = VyrPvqCreateDistanceMin(distance.edge->GetFactory(), nullptr, at, curve);
  if (nearest)
  {
    nearest->SetMaximumDistance(kNoDistanceLimit);
    nearest->SetLimits(limits);
    const bool found = nearest->Run() == 0 && nearest->IsFound();
    VyrCrvParam result;
    // The result is read out before Release, after which the operator must not be used.
    nearest->GetParam(result);
    nearest->Release();
    if (found)
    {
      parameter = result.GetParam();
      return S_OK;
    }
  }
  // No projection: the limit whose end point is nearer, the end on a tie.
  VyrMathPoint low, high;
  curve->EvalPoint(limits.GetLow(), low);
  curve->EvalPoint(limits.GetHigh(), high);
  parameter = at.DistanceTo(low) < at.DistanceTo(high) ? limits.GetLowParam() : limits.GetHighParam();
  return S_FALSE;
}

// Gives the first derivative of the curve at the point nearest to the given one, without
// normalizing it. The nearest point must lie on a curve, since its parameter feeds the derivative.
// direction is written only on success.
HRESULT VyrQelCoating1DMeshMethods::ExecuteDistMinOperator(const DistanceOperator& distance, const double point[3],
                                                           double direction[3]) const
{
  double closest[3] = {0.0, 0.0, 0.0};
  double gap = 0.0;
  double parameter = 0.0;
  VyrCell* cell = nullptr;
  bool onCurve = false;
  const VyrCurve* curve = distance.edge ? distance.edge->GetCurve() : nullptr;
  if (!distance.body || !curve ||
      FAILED(VyrQelWdnServices::RunDistancePointBodyOperator(distance.body, point, closest, gap, cell, parameter,
                                                             onCurve)) ||
      !onCurve)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelCoating1DMeshMethods::ExecuteDistMinOperator: Echec Run VyrIPvqDistancePointBody\n");
    return E_FAIL;
  }
  VyrMathVector tangent;
  curve->EvalFirstDerivative(VyrCrvParam(parameter, curve), tangent);
  tangent.GetCoord(direction);
  return S_OK;
}

// Tells whether going from first to second follows the curve's own parametrization: 1 for yes, 0
// for no, -1 when a projection on the body fails. The inverse transformation first brings the node
// coordinates into the frame in which the geometry is evaluated.
int VyrQelCoating1DMeshMethods::FollowsCurve(const DistanceOperator& distance, const VyrMathTransformation& inverse,
                                             const VyrQelNode* first, const VyrQelNode* second) const
{
  double a[3], b[3];
  inverse.ApplyToPoint(first->GetCoordinates(), a);
  inverse.ApplyToPoint(second->GetCoordinates(), b);
  if (distance.onCurve)
  {
    double ta = 0.0, tb = 0.0;
    ExecuteDistMinOperator(distance, a, ta);
    ExecuteDistMinOperator(distance, b, tb);
    // Parameters 2.0 and 3.5 give 1; equal parameters give 0.
    return tb > ta ? 1 : 0;
  }
  double da[3], db[3];
  if (FAILED(ExecuteDistMinOperator(distance, a, da)) || FAILED(ExecuteDistMinOperator(distance, b, db)))
    return -1;
  // The mean of both tangents allows for a curve that bends between the nodes. Tangents (1, 0, 0)
  // and (0, 1, 0) with a bar along (1, 1, 0) give 0.5 + 0.5 = 1, so the bar follows the curve.
  const VyrMathVector mean = 0.5 * (VyrMathVector(da[0], da[1], da[2]) + VyrMathVector(db[0], db[1], db[2]));
  const VyrMathVector along(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  return mean * along > 0.0 ? 1 : 0;
}

// Enters the mesh edges of each geometric edge in the included table for extraction type 1, in the
// excluded one otherwise. Included edges can also get a direction: one edge of a chain is
// projected, and the others derive theirs from the signs of ComputeMeshEdgesOrientation. A
// geometric edge without mesh edges is passed over and does not change the returned S_OK.
HRESULT VyrQelCoating1DMeshMethods::HashLocalSpecMeshEdges(int count, const VyrListPtrVyrCell& edges,
                                                           const VyrQelListOfPath& paths, int extractionType)
{
  std::map<VyrCell*, int> wireOrientations;
  InitializeDomainOrientation(count, edges, paths, wireOrientations);
  const std::vector<VyrIQelMeshPart*> sources(_supportParts->begin(), _supportParts->end());
  VyrQelHashBPTab& target = *_tables[extractionType == 1 ? kIncluded : kExcluded];
  VyrQelHashBPTab& oriented = *_tables[kOriented];

  for (int i = 1; i <= count; ++i)
  {
    VyrCell* cell = edges[i];
    VyrQelPath* path = paths[i];
    if (!cell || !path || cell->GetDimension() != 1)
      continue;
    auto* edge = static_cast<VyrEdge*>(cell);
    const auto wire = wireOrientations.find(cell);
    const int w = wire == wireOrientations.end() ? kUnknownOrientation : wire->second;
    short sense = 0;
    const int c = edge->GetCurve(&sense) ? sense : kUnknownOrientation;
    const VyrMathTransformation inverse = path->GetTransformation().Inverse();

    int found = 0;
    VyrQelEdge* meshEdges = nullptr;
    VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(_coatingPart, 1, &cell, &path,
                                                           static_cast<int>(sources.size()), sources.data(), found,
                                                           meshEdges);
    if (found < 1 && !path->GetCells().empty())
    {
      // A support narrowed to the edge: the mesh names the edge under its body's path.
      std::free(meshEdges);
      VyrQelPath* body = path->Clone();
      body->SetCells({});
      VyrQelMeshCaptureServices::GetMeshEdgesByAssociativity(_coatingPart, 1, &cell, &body,
                                                             static_cast<int>(sources.size()), sources.data(),
                                                             found, meshEdges);
      body->Release();
    }
    // The array is released with free, like the first one above, so it needs this holder; delete[]
    // would not match its allocation.
    const VyrMallocPtr<VyrQelEdge[]> release(meshEdges);
    if (found < 1)
      continue;

    DistanceOperator distance;
    if (VyrPvqTopTools::IsAWdnExactTopology(cell))
      InitializeDistMinOperator(edge, path, distance);
    else
      InitializeDistMinOperator(edge, distance);
    // distance.body is a plain pointer, so this holder deletes the operator at the end of each
    // pass.
    const std::unique_ptr<VyrIPvqDistancePointBody> ownBody(distance.body);
    // Only included edges take a direction, and both signs must be known because they are
    // multiplied below.
    const bool canOrient = distance.edge && extractionType == 1 && w != kUnknownOrientation &&
                           c != kUnknownOrientation;

    // One table per geometric edge: the chain entries are positions in it, and a chain cannot run
    // on into the mesh edges of another geometric edge.
    VyrQelHashBPTab local(found);
    AddShellEdges(found, meshEdges, local);
    Chains chains;
    ComputeMeshEdgesOrientation(local, chains);  // a failure leaves one chain without orientations

    for (std::size_t chain = 0; chain + 1 < chains.starts.size(); ++chain)
    {
      const auto first = static_cast<std::size_t>(chains.starts[chain]);
      const auto last = static_cast<std::size_t>(chains.starts[chain + 1]);
      for (std::size_t k = first; k < last; ++k)
      {
        const void* a = nullptr;
        const void* b = nullptr;
        local.Get(chains.order[k], a, b);
        // The edge is entered even when no direction can be computed. One that is already in the
        // table, from an earlier geometric edge or from the inner loop below, is not projected
        // again, so a new chain usually costs a single projection.
        if (target.FindOrAdd(a, b) != 1 || !canOrient)
          continue;
        const int follows = FollowsCurve(distance, inverse, static_cast<const VyrQelNode*>(a),
                                         static_cast<const VyrQelNode*>(b));
        if (follows < 0)
          continue;  // no projection: the edge keeps no direction
        // follows is relative to the curve; c carries it over to the edge and w to the wire. With
        // c = -1, w = 1 and follows = 1 the bar gets -1.
        const int o = follows ? c * w : -c * w;
        SetOrientation(oriented, a, b, o);
        const int r = chains.orientations[k];
        if (r == 0)
          continue;
        for (std::size_t j = first; j < last; ++j)
        {
          if (j == k)
            continue;
          local.Get(chains.order[j], a, b);
          target.FindOrAdd(a, b);
          // r is 1 or -1, so r * o is the direction of the chain's first edge, which the sign of
          // edge j then turns. With o = -1, r = -1 and a sign of 1 the result is 1 * -1 * -1 = 1.
          SetOrientation(oriented, a, b, chains.orientations[j] * r * o);
        }
      }
    }
  }
  return S_OK;
}

// Stores the direction at the index the table gives to the pair, which keeps _orientations
// parallel to the table. A later call for the same index replaces the value.
void VyrQelCoating1DMeshMethods::SetOrientation(VyrQelHashBPTab& oriented, const void* first, const void* second,
                                                int orientation)
{
  int index = -1;
  oriented.FindOrAdd(first, second, &index);
  if (index < 0)
    return;
  // Index 5 with three entries present grows the list to six; slots 3 and 4 hold 0 until they are
  // set.
  if (index >= static_cast<int>(_orientations.size()))
    _orientations.resize(static_cast<std::size_t>(index) + 1, 0);
  _orientations[static_cast<std::size_t>(index)] = orientation;
}
