// The guide operator's services on chains of CAD edges: their tessellated curves, the range of one
// cell on its chain, the boundary edges of a support near a box and their chains, the proximity of a
// boundary to a curve, the temporary support of another body and the cut of a chain curve to a cell.
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"

#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessellationServices.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGuideGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace VyrQelTopGuideGeometry;

namespace
{
constexpr double kLongEdgeRatio = 50000.0;       // an edge longer than this many steps is cut coarser
constexpr double kOwnToleranceMargin = 1.01;     // a deviation just above the curve's own tolerance
constexpr double kBoxTolerance = 0.001;
// The cosine of about 26 degrees: a chain passes through a branch only into an edge that bends
// less than this.
constexpr double kContinuationCosine = 0.9;
// Measured in sampling steps: feet further apart than this along the boundary count as a jump.
constexpr double kJumpRatio = 1.5;
constexpr double kNearCandidateRatio = 0.2;
constexpr double kTrimAngle = 30.0;             // degrees

// The two vertices of a cell in its orientation in the chain.
void OrientedVertices(VyrEdge* cell, int orientation, VyrVertex*& first, VyrVertex*& last)
{
  first = cell->GetVertex(0);
  last = cell->GetVertex(1);
  // An orientation of 1 keeps the edge's own order; 0 or -1 swaps the two ends.
  if (orientation < 1)
    std::swap(first, last);
}

// A vertex's point moved by a path's transformation when that is not the identity.
bool VertexPoint(VyrVertex* vertex, VyrQelPath* path, VyrMathVector& point)
{
  double xyz[3];
  // On failure the caller's point is left untouched, so the result must be tested before the point
  // is used.
  if (!vertex || !path || !vertex->GetPoint(xyz))
    return false;
  const VyrMathTransformation& transformation = path->GetTransformation();
  if (!transformation.IsIdentity())
  {
    double moved[3];
    VyrQelMath::Transform(xyz, transformation, moved);
    point = Vec(moved);
  }
  else
    point = Vec(xyz);
  return true;
}

// The box of a cell moved by a transformation (the box of its moved corners).
VyrMathBox MovedBox(const VyrMathBox& box, const VyrMathTransformation& transformation)
{
  // An empty box has no corners worth moving, and an identity would change nothing.
  if (box.IsEmpty() || transformation.IsIdentity())
    return box;
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  VyrMathBox moved;
  moved.SetToEmpty();
  for (int corner = 0; corner < 8; ++corner)
  {
    // The three bits of the corner number each choose one of a pair of limits. Corner 5, binary
    // 101, takes limits 1, 2 and 5. After a rotation the new box can be larger than the edge
    // needs, which at worst keeps an edge that the proximity test refuses later.
    const double xyz[3] = {limits[corner & 1], limits[2 + ((corner >> 1) & 1)], limits[4 + ((corner >> 2) & 1)]};
    double result[3];
    VyrQelMath::Transform(xyz, transformation, result);
    moved.AddInside(result);
  }
  return moved;
}

// The faces of a body grouped by connection through their edges, in tag order of their first face.
std::vector<std::vector<VyrCell*>> FaceGroups(VyrBody* body)
{
  VyrListPtrVyrCell faces;
  body->GetAllCells(faces, 2);
  // Holds the group number of each face, with -1 for a face not reached yet.
  std::vector<int> group(static_cast<std::size_t>(faces.Size()), -1);
  std::vector<std::vector<VyrCell*>> groups;
  auto indexOf = [&faces](const VyrCell* face) {
    for (int i = 1; i <= faces.Size(); ++i)
      if (faces[i] == face)
        return i - 1;
    // A neighbouring face that is not in the body's list gives -1 and is passed over.
    return -1;
  };
  for (int seed = 0; seed < faces.Size(); ++seed)
  {
    if (group[static_cast<std::size_t>(seed)] >= 0)
      continue;
    const int current = static_cast<int>(groups.size());
    groups.emplace_back();
    // An explicit stack walks from face to face across shared edges until the connected group is
    // complete.
    std::vector<int> stack{seed};
    group[static_cast<std::size_t>(seed)] = current;
    while (!stack.empty())
    {
      const int at = stack.back();
      stack.pop_back();
      VyrCell* face = faces[at + 1];
      groups.back().push_back(face);
      VyrListPtrVyrCell edges;
      face->GetBorderCells(1, edges);
      for (int e = 1; e <= edges.Size(); ++e)
      {
        VyrListPtrVyrCell around;
        edges[e]->GetIncidentCells(2, around);
        for (int f = 1; f <= around.Size(); ++f)
        {
          const int other = indexOf(around[f]);
          if (other >= 0 && group[static_cast<std::size_t>(other)] < 0)
          {
            // The face is marked when it is pushed, not when it is popped, so two edges leading to
            // it cannot put it on the stack twice.
            group[static_cast<std::size_t>(other)] = current;
            stack.push_back(other);
          }
        }
      }
    }
    // Sorting by persistent tag makes the order within a group independent of the order in which
    // the stack was walked, and GroupBoundary's edge order follows from it.
    std::stable_sort(groups.back().begin(), groups.back().end(),
                     [](const VyrCell* a, const VyrCell* b) { return a->GetPersistentTag() < b->GetPersistentTag(); });
  }
  return groups;
}

// The edges that bound exactly one face of a group, in the order of the faces' boundaries.
std::vector<VyrEdge*> GroupBoundary(const std::vector<VyrCell*>& faces)
{
  std::vector<VyrEdge*> edges;
  for (VyrCell* face : faces)
  {
    VyrListPtrVyrCell border;
    face->GetBorderCells(1, border);
    for (int e = 1; e <= border.Size(); ++e)
    {
      auto* edge = static_cast<VyrEdge*>(border[e]);
      VyrListPtrVyrCell around;
      edge->GetIncidentCells(2, around);
      int inGroup = 0;
      // Counts the faces of the group around the edge. An edge shared by two of them counts 2 and
      // is interior; an outer edge counts 1 and is kept.
      for (int f = 1; f <= around.Size(); ++f)
        inGroup += std::count(faces.begin(), faces.end(), around[f]) > 0 ? 1 : 0;
      if (inGroup == 1 && std::find(edges.begin(), edges.end(), edge) == edges.end())
        edges.push_back(edge);
    }
  }
  return edges;
}

// The tangent of an edge at one of its vertices, from the evaluation toolkit.
VyrMathVector EdgeTangentAt(const VyrPvqTopMathEvalToolKit* toolkit, VyrEdge* edge, VyrVertex* vertex)
{
  double derivative[3] = {0.0, 0.0, 0.0};
  // The vertex is compared by pointer, and one that is not the edge's first is taken as its end.
  const double t = edge->GetVertex(0) == vertex ? 0.0 : 1.0;
  // A zero tangent gives a cosine of 0, which cannot pass the continuation limit, so a failed
  // evaluation simply rules the edge out.
  if (FAILED(toolkit->EvalFirstDerivative(edge, t, derivative)))
    return {0.0, 0.0, 0.0};
  return Unit(Vec(derivative));
}

// A curve made of points (three doubles each); null for fewer than two.
VyrQelTessCurve* CurveOf(const std::vector<VyrMathVector>& points)
{
  if (points.size() < 2)
    return nullptr;
  std::vector<double> xyz;
  xyz.reserve(3 * points.size());
  for (const VyrMathVector& p : points)
  {
    xyz.push_back(p[0]);
    xyz.push_back(p[1]);
    xyz.push_back(p[2]);
  }
  // The caller receives the one reference and has to release it.
  return new VyrQelTessCurve(static_cast<int>(points.size()), xyz.data(), 1, nullptr);
}

// The points of a curve from s0 to s1.
void AppendPoints(const VyrQelTessCurve* curve, double s0, double s1, double scale, std::vector<VyrMathVector>& points)
{
  double* xyz = nullptr;
  const int n = curve->GetCoordinates(s0, s1, xyz, scale, -1.0);
  // GetCoordinates hands over an allocated array, which is freed here on return.
  const std::unique_ptr<double[]> owned(xyz);
  for (int i = 0; i < n; ++i)
  {
    const VyrMathVector p = Vec(&xyz[3 * i]);
    // A point equal to the previous one is skipped. This matters where two runs meet: on a closed
    // boundary the end of the first and the start of the second are the same point.
    if (points.empty() || (points.back() - p).Norm() > 0.0)
      points.push_back(p);
  }
}
}  // namespace

// Returns a new curve that the caller releases, or null when the edge, path, geometry, a vertex or
// the tessellation is missing. Callers test for null instead of a code.
VyrQelTessCurve* VyrQelTopOperCreateExtEdgesFromGuide::TessellateVyrEdge(VyrEdge* edge, VyrQelPath* path,
                                                                         double step)
{
  if (!edge || !path)
    return nullptr;
  const VyrCurve* geometry = edge->GetCurve();
  if (!geometry)
    return nullptr;
  if (!edge->GetVertex(0) || !edge->GetVertex(1))
    return nullptr;
  VyrSoftwareConfiguration* configuration = VyrQelWdnServices::GetSoftwareConfiguration();
  const double length = VyrQelWdnServices::GetLength(edge, configuration);
  if (configuration)
    configuration->Release();
  // Keeps very long edges from being cut into too many pieces. With a step of 0.005 the limit is a
  // length of 250; an edge of 500 gets a deviation of 0.01 instead.
  double deviation = length > kLongEdgeRatio * step ? length / kLongEdgeRatio : step;
  // A finer deviation than the edge may stray from its curve would only trace that straying.
  if (geometry->GetTolerance() > deviation)
    deviation = geometry->GetTolerance() * kOwnToleranceMargin;
  int count = 0;
  double* points = nullptr;
  // The path's transformation goes into the tessellation, so curves of edges on different paths
  // can be compared in one space.
  const VyrMathTransformation& transformation = path->GetTransformation();
  if (FAILED(VyrQelTessellationServices::ComputeEdgeTessellation(edge, deviation, 5.0 * deviation, &transformation,
                                                                 count, points)) ||
      !points)
  {
    delete[] points;
    return nullptr;
  }
  auto* curve = count >= 1 ? new VyrQelTessCurve(count, points, 1, edge) : nullptr;
  delete[] points;
  return curve;
}

// Gives the joined curve and the curve of each cell. The caller owns the chain, the parts array
// and every part in it. The chain stays null if any part is missing, although the result is still
// S_OK.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildChainCurve(int count, VyrEdge** cells, VyrQelPath** paths,
                                                              const int* orientations, double step,
                                                              VyrQelTessCurve*& chain, VyrQelTessCurve**& parts)
{
  chain = nullptr;
  parts = nullptr;
  if (count != 0 && (!cells || !paths || !orientations))
    return S_FALSE;
  if (count <= 0)
    return S_OK;
  // The trailing parentheses set every entry to null, so a skipped cell leaves a null that the
  // caller can test.
  parts = new VyrQelTessCurve*[static_cast<std::size_t>(count)]();
  std::vector<int> signs(static_cast<std::size_t>(count), 1);
  VyrVertex* chainStart = nullptr;
  VyrVertex* chainEnd = nullptr;
  bool all = true;
  for (int k = 0; k < count; ++k)
  {
    VyrEdge* cell = cells[k];
    signs[static_cast<std::size_t>(k)] = orientations[k] >= 1 ? 1 : -1;
    if (!cell)
    {
      all = false;
      // The remaining cells are still tessellated: their parts are returned even when no chain can
      // be made.
      continue;
    }
    VyrVertex* first = nullptr;
    VyrVertex* last = nullptr;
    OrientedVertices(cell, orientations[k], first, last);
    // The ends are taken in the chain's direction, so the first cell gives the chain's start and
    // the last cell its end, whichever way their edges run.
    if (k == 0)
      chainStart = first;
    if (k == count - 1)
      chainEnd = last;
    parts[k] = TessellateVyrEdge(cell, paths[k], step);
    all = all && parts[k];
  }
  if (all)
  {
    chain = new VyrQelTessCurve(count, parts, signs.data());
    // The chain is closed when it ends on the vertex it began with. A chain of one cell is not
    // marked here.
    if (count >= 2 && chainStart && chainStart->IsEqual(chainEnd))
      chain->SetClose();
  }
  return S_OK;
}

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeGuideRange(VyrEdge* guide, int count, VyrEdge** cells,
                                                                const int* orientations, VyrQelPath** paths,
                                                                VyrQelTessCurve* /*cellCurve*/,
                                                                VyrQelTessCurve* chainCurve, double& rangeStart,
                                                                double& rangeEnd)
{
  // The whole curve is the answer on an early return, including the case of a guide that is not
  // among the cells.
  rangeStart = 0.0;
  rangeEnd = 1.0;
  if (!guide || !chainCurve)
    return E_UNEXPECTED;
  if (count < 2 || !cells || !orientations || !paths)
    return VYR_FAIL("the chain has fewer than two cells or lacks its arrays");
  const int k = IndexOf(guide, count, cells);
  const double length = LengthOf(chainCurve);
  if (k < 0 || length <= DBL_EPSILON)
    return S_OK;
  // An end of -1 is still to be found. The start of the first cell is 0 and the end of the last is
  // 1 by definition; in a chain of three, the middle cell has both ends open.
  rangeStart = k == 0 ? 0.0 : -1.0;
  rangeEnd = k == count - 1 ? 1.0 : -1.0;

  // The end between two touching cells: the middle of their touching vertices on the chain.
  auto resolve = [&](int before, int after, double& end) {
    if (!cells[before] || !cells[after])
      return false;
    VyrVertex* first = nullptr;
    VyrVertex* last = nullptr;
    OrientedVertices(cells[before], orientations[before], first, last);
    VyrVertex* touching = last;
    OrientedVertices(cells[after], orientations[after], first, last);
    VyrMathVector a;
    VyrMathVector b;
    if (!VertexPoint(touching, paths[before], a) || !VertexPoint(first, paths[after], b))
      return false;
    VyrMathVector foot;
    double s = 0.0;
    // The middle of the two vertex points absorbs a small gap between the cells. On a chain of
    // length 10, a foot at 4 gives 0.4. Only a value strictly between 0 and 1 is taken over.
    Closest(chainCurve, 0.5 * (a + b), foot, s);
    if (s / length > 0.0 && s / length < 1.0)
      end = s / length;
    return true;
  };
  if (rangeStart == -1.0 && !resolve(k - 1, k, rangeStart))
    return S_OK;
  if (rangeEnd == -1.0)
    resolve(k, k + 1, rangeEnd);
  return S_OK;
}

// Returns the outer edges of the body near the box as one flat list of chains. The chain sizes say
// where each chain ends, and the orientations run parallel to the edges, so the three lists must
// be read together.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::CollectSupportBoundaries(VyrQelTopManager* manager, VyrBody* body,
                                                                       VyrQelPath* path, const VyrMathBox& box,
                                                                       VyrListPtrVyrCell& edges, int& chainCount,
                                                                       VyrRawCollint& orientations,
                                                                       VyrRawCollint& chainSizes)
{
  // The outputs are emptied before the arguments are tested, so a refused call leaves no old edges
  // behind.
  edges.RemoveAll();
  orientations.RemoveAll();
  chainSizes.RemoveAll();
  chainCount = 0;
  if (!manager || !body || !path)
    return E_INVALIDARG;
  const VyrMathTransformation& transformation = path->GetTransformation();
  for (const std::vector<VyrCell*>& group : FaceGroups(body))
  {
    VyrListPtrVyrCell retained;
    for (VyrEdge* edge : GroupBoundary(group))
    {
      VyrMathBox edgeBox;
      edge->GetBoundingBox(edgeBox);
      if (MovedBox(edgeBox, transformation).IsIntersecting(box, kBoxTolerance))
        retained.Append(edge);
    }
    // ChainBoundaryEdges refuses an empty list, so a group with no edge near the box is skipped.
    if (retained.Size() == 0)
      continue;
    int chains = 0;
    VyrRawCollint signs;
    VyrRawCollint sizes;
    ChainBoundaryEdges(manager, retained, chains, signs, sizes);
    chainCount += chains;
    // Appended after the chaining because that call rewrites the list in walking order, possibly
    // with an edge more than once.
    for (int i = 1; i <= retained.Size(); ++i)
      edges.Append(retained[i]);
    for (int i = 1; i <= signs.Size(); ++i)
      orientations.Append(signs[i]);
    for (int i = 1; i <= sizes.Size(); ++i)
      chainSizes.Append(sizes[i]);
  }
  return S_OK;
}

// Orders loose boundary edges into chains. It first records which edges meet at each vertex, then
// picks starting edges, then walks from each start until the chain ends. The edge list is replaced
// by the walked order.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ChainBoundaryEdges(VyrQelTopManager* manager, VyrListPtrVyrCell& edges,
                                                                 int& chainCount, VyrRawCollint& orientations,
                                                                 VyrRawCollint& chainSizes)
{
  chainCount = 0;
  orientations.RemoveAll();
  chainSizes.RemoveAll();
  const VyrPvqTopMathEvalToolKit* toolkit = manager ? manager->GetPolyEval() : nullptr;
  if (!manager || !toolkit || !manager->GetSupportDefinition())
    return VYR_FAIL("there is no manager, evaluation kit or support definition");
  if (edges.Size() == 0)
    return E_INVALIDARG;
  // A lone edge needs no walk and keeps its own direction.
  if (edges.Size() == 1)
  {
    chainCount = 1;
    orientations.Append(1);
    chainSizes.Append(1);
    return S_OK;
  }

  // Incidence: each vertex with its edges, in the order met; equal vertices share their lists.
  struct Incidence
  {
    VyrVertex* vertex;
    std::vector<VyrEdge*> edges;
  };
  std::vector<Incidence> incidence;
  auto entryOf = [&incidence](const VyrVertex* vertex) -> Incidence* {
    for (Incidence& entry : incidence)
      if (entry.vertex == vertex)
        return &entry;
    return nullptr;
  };
  for (int i = 1; i <= edges.Size(); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(edges[i]);
    VyrVertex* ends[2] = {edge->GetVertex(0), edge->GetVertex(1)};
    // An edge without both vertices gets no entry, cannot start a chain and so drops out of the
    // result.
    if (!ends[0] || !ends[1])
      continue;
    for (VyrVertex* vertex : ends)
    {
      Incidence* entry = entryOf(vertex);
      if (!entry)
      {
        incidence.push_back({vertex, {}});
        // The pointer is taken anew because adding an entry can move the vector's storage.
        entry = &incidence.back();
      }
      if (std::find(entry->edges.begin(), entry->edges.end(), edge) == entry->edges.end())
        entry->edges.push_back(edge);
    }
  }
  // Two cells may meet in distinct vertex objects that compare equal. Copying the edges both ways
  // gives each the full list: edge A ending at one and edge B starting at the other then both see
  // two edges, and the walk can pass.
  for (std::size_t a = 0; a < incidence.size(); ++a)
    for (std::size_t b = a + 1; b < incidence.size(); ++b)
      if (incidence[a].vertex->IsEqual(incidence[b].vertex))
        for (std::size_t from : {a, b})
        {
          Incidence& to = incidence[from == a ? b : a];
          for (VyrEdge* edge : incidence[from].edges)
            if (std::find(to.edges.begin(), to.edges.end(), edge) == to.edges.end())
              to.edges.push_back(edge);
        }
  auto degree = [&entryOf](const VyrVertex* vertex) {
    const Incidence* entry = entryOf(vertex);
    return entry ? static_cast<int>(entry->edges.size()) : 0;
  };

  // Open ends first, then branches, then loops.
  std::vector<VyrEdge*> starts;
  // The order of the passes matters. In an open chain of three edges the middle one has two edges
  // at each end and would qualify in the last pass; by then the walk from an open end has visited
  // it, so the chain is not started halfway.
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 1; i <= edges.Size(); ++i)
    {
      auto* edge = static_cast<VyrEdge*>(edges[i]);
      const int d0 = degree(edge->GetVertex(0));
      const int d1 = degree(edge->GetVertex(1));
      if (!edge->GetVertex(0) || !edge->GetVertex(1))
        continue;
      const bool take = pass == 0   ? (d0 == 1 || d1 == 1)
                        : pass == 1 ? ((d0 > 2 && d1 != 1) || (d1 > 2 && d0 != 1))
                                    : (d0 == 2 && d1 == 2);
      if (take)
        starts.push_back(edge);
    }

  std::vector<VyrEdge*> visited;
  auto isVisited = [&visited](const VyrEdge* edge) {
    return std::find(visited.begin(), visited.end(), edge) != visited.end();
  };
  VyrListPtrVyrCell ordered;
  for (VyrEdge* start : starts)
  {
    // A start already walked as part of an earlier chain would give a second, partial copy of it.
    if (isVisited(start))
      continue;
    VyrVertex* first = start->GetVertex(0);
    VyrVertex* second = start->GetVertex(1);
    // The walk leaves through the vertex where more edges meet, so from an open end it goes
    // inwards. With one edge at vertex 0 and two at vertex 1 the sign is 1; the other way round it
    // is -1. A tie goes forwards.
    const bool forwards = degree(second) >= degree(first);
    VyrVertex* at = forwards ? second : first;
    visited.push_back(start);
    std::vector<VyrEdge*> chain{start};
    ordered.Append(start);
    orientations.Append(forwards ? 1 : -1);
    int size = 1;
    VyrEdge* current = start;
    for (;;)
    {
      const Incidence* entry = entryOf(at);
      // No other edge meets here, so this is an open end of the chain.
      if (!entry || entry->edges.size() <= 1)
        break;
      VyrEdge* next = nullptr;
      if (entry->edges.size() == 2)
        next = entry->edges[0] == current ? entry->edges[1] : entry->edges[0];
      else
      {
        const VyrMathVector here = EdgeTangentAt(toolkit, current, at);
        double best = kContinuationCosine;
        for (VyrEdge* candidate : entry->edges)
        {
          if (candidate == current)
            continue;
          // The absolute value is used because the two edges may run in opposite directions
          // through the vertex and still continue each other smoothly.
          const double cosine = std::fabs(here * EdgeTangentAt(toolkit, candidate, at));
          if (cosine > best)
          {
            best = cosine;
            next = candidate;
          }
        }
      }
      // A closed chain comes back to its start; a tail that ends in a loop comes back to an edge
      // it already holds. Either way the chain ends there. Edges of earlier chains are walked
      // again: only a start is taken once.
      if (!next || std::find(chain.begin(), chain.end(), next) != chain.end())
        break;
      // Entering through vertex 0 means the edge is walked in its own direction and left through
      // vertex 1. The second test covers an equal vertex that is a different object.
      const bool entered = next->GetVertex(0) == at || next->GetVertex(0)->IsEqual(at);
      visited.push_back(next);
      chain.push_back(next);
      ordered.Append(next);
      orientations.Append(entered ? 1 : -1);
      ++size;
      current = next;
      at = entered ? next->GetVertex(1) : next->GetVertex(0);
    }
    chainSizes.Append(size);
    ++chainCount;
  }
  // The new list can be longer than the old one, since an edge that belongs to two walks appears
  // in both.
  edges = ordered;
  return S_OK;
}

// Samples the curve, finds the nearest boundary point for each sample and cuts out the part of the
// boundary that faces it. Returns 0 when the boundary is near enough, 1 when it is refused and
// E_INVALIDARG without a curve. Facing is a new curve owned by the caller; it can be null even
// with 0 if fewer than two points remain, so callers test it.
int VyrQelTopOperCreateExtEdgesFromGuide::IsInProximity(VyrQelTessCurve* curve, VyrQelTessCurve* boundary,
                                                        double offset, double size, double scale,
                                                        VyrQelTessCurve*& facing, double& meanDistance)
{
  facing = nullptr;
  meanDistance = 0.0;
  if (!curve || !boundary)
    return E_INVALIDARG;
  const double lc = LengthOf(curve);
  const double lb = LengthOf(boundary);
  VyrMathVector foot;
  double s = 0.0;
  // The middle of the curve is tried first, which refuses a distant boundary before any sampling.
  if (Closest(boundary, PointAt(curve, 0.5 * lc), foot, s) > offset)
    return 1;

  int k = VyrQelMath::ComputeNumberOfNode(lc, 0.5 * size) + 1;
  if (k <= 1)
    k = 3;
  // A curve of length 12 with k = 3 is sampled every 4, at 0, 4, 8 and 12, which makes k + 1
  // samples.
  const double d = lc / k;
  std::vector<double> abscissas(static_cast<std::size_t>(k + 1), 0.0);
  std::vector<VyrMathVector> feet(static_cast<std::size_t>(k + 1));
  double sum = 0.0;
  double projectedLength = 0.0;
  bool jump = false;
  for (int i = 0; i <= k; ++i)
  {
    // The minimum keeps rounding from putting the last sample past the end of the curve.
    const double distance = Closest(boundary, PointAt(curve, std::min(i * d, lc)), feet[static_cast<std::size_t>(i)],
                                    abscissas[static_cast<std::size_t>(i)]);
    // One sample beyond the offset refuses the whole boundary, however near the others are.
    if (distance > offset)
      return 1;
    sum += distance;
    if (i == 0)
      continue;
    const double gap = std::fabs(abscissas[static_cast<std::size_t>(i)] - abscissas[static_cast<std::size_t>(i - 1)]);
    // With a step of 4 the limit is 6. On a boundary of length 40, feet at 39 and 2 are 37 apart
    // one way but 3 across the seam, so that is no jump. Feet at 5 and 20 are 15 and 25 apart,
    // which is one, and their distance is left out of the projected length.
    if (gap <= kJumpRatio * d || lb - gap <= kJumpRatio * d)
      projectedLength += (feet[static_cast<std::size_t>(i)] - feet[static_cast<std::size_t>(i - 1)]).Norm();
    else
      jump = true;
  }
  // The feet must cover at least half the curve: at a size of 10, a curve of 30 with a projected
  // length of 14 is refused. Curves no longer than the size skip this test.
  if (lc > size && 2.0 * projectedLength < lc)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopOperCreateExtEdgesFromGuide::IsInProximity:Projection length too small, lengthp=%f, lengthc=%f\n",
        projectedLength, lc);
    return 1;
  }
  meanDistance = sum / (k + 1);

  // After a jump the end abscissas may have fallen on the wrong side of a closed boundary: each is
  // taken again one step from its inner neighbour, on the side nearer to the curve.
  if (jump)
  {
    struct Redo
    {
      int index;
      int neighbour;
      double along;
    };
    std::vector<Redo> redo;
    // The order is essential: samples 1 and k - 1 are corrected first, because the ends 0 and k
    // are then corrected from them. With few samples just the two ends are redone.
    if (k > 5)
      redo = {{1, 2, d}, {0, 1, 0.0}, {k - 1, k - 2, lc - d}, {k, k - 1, lc}};
    else
      redo = {{0, 1, 0.0}, {k, k - 1, lc}};
    for (const Redo& r : redo)
    {
      const double a = abscissas[static_cast<std::size_t>(r.neighbour)];
      // Brings a value back onto the boundary by one turn: with a length of 40, 41 becomes 1 and
      // -2 becomes 38.
      auto wrap = [lb](double value) { return value > lb ? value - lb : (value < 0.0 ? value + lb : value); };
      const double plus = wrap(a + d);
      const double minus = wrap(a - d);
      const VyrMathVector own = PointAt(curve, r.along);
      const double chosen = (PointAt(boundary, plus) - own).Norm() < (PointAt(boundary, minus) - own).Norm() ? plus
                                                                                                            : minus;
      double& value = abscissas[static_cast<std::size_t>(r.index)];
      // A small difference keeps the value found by projection, which is finer than a whole step;
      // with a step of 4 the limit is 0.8.
      if (std::fabs(value - chosen) > kNearCandidateRatio * d)
        value = chosen;
    }
  }

  // The facing portion of the boundary, between the first and the last abscissa.
  const double first = abscissas.front();
  const double last = abscissas.back();
  const double low = std::min(first, last);
  const double high = std::max(first, last);
  int inside = 0;
  int outside = 0;
  // Decides whether the facing part lies between the two end abscissas or runs across the seam. On
  // a length of 40 with feet at 36, 39, 2 and 5, low is 5 and high is 36: two feet count as inside
  // and four as outside, so the part is wrapped. The end feet count on both sides.
  for (double a : abscissas)
  {
    if (a >= low && a <= high)
      ++inside;
    if (a <= low || a >= high)
      ++outside;
  }
  // On equal counts the part whose length is nearer to that of the curve is chosen.
  const bool wrapped =
      outside > inside || (outside == inside && std::fabs(lb - (high - low) - lc) <= std::fabs((high - low) - lc));
  std::vector<VyrMathVector> points;
  bool reverse = false;
  if (wrapped)
  {
    AppendPoints(boundary, high, lb, scale, points);
    AppendPoints(boundary, 0.0, low, scale, points);
    // The wrapped part is built from high over the seam to low. If the curve's first foot is the
    // low one, the points run against the curve and have to be turned.
    reverse = first < last;
  }
  else
  {
    AppendPoints(boundary, low, high, scale, points);
    reverse = first > last;
  }
  if (reverse)
    std::reverse(points.begin(), points.end());

  // Ends that turn away from the curve are trimmed.
  auto turnsAway = [&](const VyrMathVector& end, const VyrMathVector& inner) {
    // The end segment is judged at its middle, against the curve's tangent at the nearest point.
    // The absolute cosine makes the direction of travel irrelevant, so the angle lies between 0
    // and 90 degrees.
    const VyrMathVector middle = 0.5 * (end + inner);
    const VyrMathVector along = Unit(inner - end);
    VyrMathVector closest;
    double sc = 0.0;
    Closest(curve, middle, closest, sc);
    const VyrMathVector own = Unit(Tangent(curve, sc, kTangentWindow));
    const double angle = std::acos(std::min(std::fabs(along * own), 1.0)) * 180.0 / kPi;
    return angle >= kTrimAngle;
  };
  std::size_t from = 0;
  std::size_t to = points.size();
  // Of six points whose first two segments turn away, the last four are kept.
  while (to - from >= 2 && turnsAway(points[from], points[from + 1]))
    ++from;
  while (to - from >= 2 && turnsAway(points[to - 1], points[to - 2]))
    --to;
  // If trimming would leave fewer than two points, it is dropped and the untrimmed part is used.
  if ((from > 0 || to < points.size()) && to - from >= 2)
    points = std::vector<VyrMathVector>(points.begin() + static_cast<std::ptrdiff_t>(from),
                                        points.begin() + static_cast<std::ptrdiff_t>(to));
  facing = CurveOf(points);
  return 0;
}

// The caller owns the result and must delete it. Null means no path, or that the support refused
// the definition.
VyrQelTessSupport* VyrQelTopOperCreateExtEdgesFromGuide::CreateTemporarySupport(VyrQelPath* path, double size)
{
  if (!path)
    return nullptr;
  auto support = std::make_unique<VyrQelTessSupport>();
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  const HRESULT set = support->SetSupport(definition);
  // The local reference is given back straight after the hand-over, whether or not it succeeded.
  definition->Release();
  if (FAILED(set))
    return nullptr;
  // The lengths scale with the mesh size: a size of 10 gives 0.1, 1 and 100.
  support->SetParameters(0.0, size * 0.01, size * 0.1, 0, size * 10.0, kPi / 2.0);
  return support.release();
}

// Returns a new curve that covers the given fraction of the input and runs the way the guide does.
// The input curve is left to its owner.
VyrQelTessCurve* VyrQelTopOperCreateExtEdgesFromGuide::ExtractGuidePortion(VyrEdge* guide, double rangeStart,
                                                                           double rangeEnd, int count,
                                                                           VyrEdge** cells, const int* orientations,
                                                                           VyrQelTessCurve* curve)
{
  // An empty or inverted range has no portion, so null is returned before anything is cut.
  if (!curve || !guide || rangeStart >= rangeEnd)
    return nullptr;
  VyrQelTessCurve* portion = nullptr;
  const double length = LengthOf(curve);
  // A full range is cloned, so here too the caller gets a curve of its own. Otherwise the
  // fractions become lengths: 0.25 to 0.5 on a curve of 40 cuts from 10 to 20.
  if (rangeStart == 0.0 && rangeEnd == 1.0)
    portion = curve->Clone();
  else
    curve->Split(rangeStart == 0.0 ? 0.0 : rangeStart * length, rangeEnd == 1.0 ? length : std::min(rangeEnd * length, length),
                 portion);
  const int k = IndexOf(guide, count, cells);
  // The portion follows the chain. If the guide is one of the cells and has an orientation below
  // 1, it runs against the chain, and the portion is replaced by its reverse.
  if (portion && k >= 0 && orientations && orientations[k] < 1)
  {
    VyrQelTessCurve* reversed = Reversed(portion);
    portion->Release();
    portion = reversed;
  }
  return portion;
}
