// The entry points of outside curves and points: external edges made from CAD edges, guides and free
// boundaries, an isolated CAD vertex made an explicit vertex, and the count of external edges with
// a free end.
#include "VyrQelTopManagerAlgorithms.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>

namespace
{
constexpr double kIsolatedVertexLimit = 0.01;  // of the topology size: an end closer than this stays inactive
constexpr std::uint32_t kAddedVertexFlag = 0x200000;

// Whether reactivating the current vertex of an existing CAD vertex is safe: not at the foot of a
// short external edge, nor too close to an end of the wire edge it lies in.
bool SafeToReactivate(VyrQelTopVertex* vertex, double limit)
{
  // A vertex flagged External is judged by the edges standing at it, any other vertex by its
  // position along its wire. One short active external edge is enough to refuse. With no such edge
  // the list is empty and the vertex is accepted.
  if (vertex->IsFlagged(VyrQelTopStatus::External) > 0)
  {
    // The edges that stand at the vertex now, active and external: the pieces inside a wire edge
    // are judged by the wire.
    VyrQelListOfTopologicalObject edges;
    const int activeExternal = Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External);
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, activeExternal, 0);
    for (int i = 0; i < edges.Size(); ++i)
      if (static_cast<VyrQelTopEdge*>(edges.GetFastAt(i))->GetLengthOnTess() < limit)
        return false;
    return true;
  }
  // Without a current wire, or without a curve on it, there is no end to come too close to, so
  // reactivation is allowed.
  VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
  const VyrQelTessCurve* curve = wire ? wire->GetCurveOnSupport() : nullptr;
  if (!curve)
    return true;
  // Where the vertex stands now: inside a wire that was merged it lies on the merged curve.
  double at[3];
  vertex->GetCurrentCoor(at);
  double closest[3], abscissa = 0.0, distance = 0.0;
  // Only the abscissa of the closest point is used below; the distance to the curve plays no part
  // in the answer.
  curve->ClosestPoint(at, closest, abscissa, distance);
  const double length = curve->GetLength(-1);
  // Both ends are tested, limits included. With a limit of 0.1 on a curve of length 5, an abscissa
  // of 0.05 is refused, 4.95 is refused because only 0.05 is left, and 2.5 is accepted. A curve
  // shorter than twice the limit refuses every position.
  return abscissa >= limit && length - abscissa >= limit;
}
}  // namespace

// The modifier does the work and this method turns its projection into a list of edges. The list
// is emptied before anything can fail, so a failed call never leaves edges of an earlier one in
// it. A successful call may still give an empty list, when the modifier returns no projection.
HRESULT VyrQelTopManagerAlgorithms::CreateExternalEdges(int a, unsigned tag, unsigned char b, VyrEdge* edge,
                                                        VyrQelPath* path, double tolerance, int c,
                                                        VyrQelTopConstructData& constructData,
                                                        VyrQelTopWireData& wireData,
                                                        VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  if (!_Modifier)
    return E_FAIL;
  VyrQelTopProjectCurve* projection = nullptr;
  const HRESULT hr = _Modifier->CreateExternalEdgesFromVyrEdge(a, tag, b, edge, path, nullptr, tolerance, c,
                                                               constructData, wireData, projection);
  if (SUCCEEDED(hr) && projection)
    projection->GetEdges(edges);
  return hr;
}

// Keeps the same contract as CreateExternalEdges: list emptied first, E_FAIL without a modifier,
// and edges read only from a projection that exists after a successful call.
HRESULT VyrQelTopManagerAlgorithms::CreateExternalEdgesForGuide(int a, unsigned tag, VyrEdge* edge, VyrQelPath* path,
                                                                double tolerance, int c,
                                                                VyrQelTopConstructData& constructData,
                                                                VyrQelTopWireData& wireData,
                                                                VyrQelListOfTopologicalObject& edges)
{
  edges.RemoveAll();
  if (!_Modifier)
    return E_FAIL;
  VyrQelTopProjectCurve* projection = nullptr;
  const HRESULT hr =
      _Modifier->CreateExternalEdgesFromGuide(a, tag, edge, path, tolerance, c, constructData, wireData, projection);
  if (SUCCEEDED(hr) && projection)
    projection->GetEdges(edges);
  return hr;
}

// Each list of edges is allocated here and handed out through edgeLists; nothing in this method
// deletes it. The modifier's result is returned only after the lists are built, so edgeLists can
// hold entries even when the call fails.
HRESULT VyrQelTopManagerAlgorithms::CreateExternalEdgesForBoundaries(int a, double tolerance, int c,
                                                                     VyrQelTopConstructData& constructData,
                                                                     VyrQelTopWireData& wireData,
                                                                     VyrQelArrayOfPtr& edgeLists)
{
  edgeLists.RemoveAll();
  if (!_Modifier)
    return E_FAIL;
  VyrQelArrayOfPtr projections;
  const HRESULT hr = _Modifier->CreateExternalEdgesFromBoundaries(a, tolerance, c, constructData, wireData, projections);
  // One entry per boundary, whatever the modifier answered: a dead projection gives an empty list.
  for (int i = 1; i <= projections.Size(); ++i)
  {
    auto* projection = static_cast<VyrQelTopProjectCurve*>(projections[i]);
    if (!projection)
    {
      // A null entry keeps the two arrays in step: projections A, null, B give three entries with
      // the second one null. Readers must therefore test an entry before using it as a list.
      edgeLists.Append(nullptr);
      continue;
    }
    auto* edges = new VyrQelListOfTopologicalObject();
    projection->GetEdges(*edges);
    edgeLists.Append(edges);
  }
  return hr;
}

// The order is: look for a vertex already made from the CAD vertex, check that the point projects,
// create the external vertex, then make it explicit. topVertex is set only when the last step
// succeeds. S_FALSE, the answer for an existing vertex, passes SUCCEEDED while topVertex stays
// null, so callers must test the pointer as well as the result.
HRESULT VyrQelTopManagerAlgorithms::CreateIsolatedVertex(int a, unsigned tag, int flags, unsigned char addFlag,
                                                         double tolerance, VyrQelPath* path, VyrVertex* vertex,
                                                         VyrQelTopVertex*& topVertex)
{
  topVertex = nullptr;
  if (!path || !vertex || !_Modifier)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  // The limit scales with the mesh: a topology size of 10 gives 0.1.
  const double limit = kIsolatedVertexLimit * specifications->GetMaxSize();
  VyrTrace& print = *VyrQelTraceServices::_Print;

  if (VyrQelTopVertex* existing = manager->GetTopVertex(vertex, path, 0, 0))
  {
    // An existing vertex with the NotCreatedFromEdge status is left as it is. For the others it is
    // the current vertex, the one that stands in the topology now, that is tested, activated and
    // has its constraint state recorded.
    if (!existing->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge))
    {
      VyrQelTopVertex* current = existing->GetCurrentVertex();
      if (current && SafeToReactivate(current, limit))
      {
        VyrQelTopEdge* first = nullptr;
        VyrQelTopEdge* second = nullptr;
        _Modifier->ActivateVertex(current, first, second);
        _Modifier->StreamConstraintState(current, 1);
      }
    }
    print.TraPrint("Try to create already existing isolated vertex\n");
    return S_FALSE;
  }

  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return VYR_FAIL("the topology has no tessellated support");
  // A topology without faces has only wires to receive the point, so the projection is made on
  // them; otherwise it is made on the support.
  if (manager->GetNumberOfFace() == 0)
  {
    if (!manager->Project1D(vertex, path, tolerance))
    {
      print.TraPrint("Echec de la projection 1D  \n");
      return VYR_FAIL("the vertex could not be projected on the wires");
    }
  }
  else
  {
    // The projected point serves only to prove that the projection works. The unique_ptr frees it
    // at the end of this block, and the creation below starts again from the CAD vertex and path.
    const std::unique_ptr<VyrQel2DPointOnSupport> projected(support->Project(path, vertex, tolerance));
    if (!projected)
    {
      print.TraPrint("Echec de la projection 2D \n");
      return VYR_FAIL("the vertex could not be projected on the support");
    }
  }

  // The flag is added to the caller's flags, not put in their place: flags of 1 become 0x200001.
  // The OR is done on unsigned bits and converted back to the int the modifier takes.
  const int vertexFlags = addFlag ? static_cast<int>(static_cast<std::uint32_t>(flags) | kAddedVertexFlag) : flags;
  VyrQelTopVertexExternal* external = nullptr;
  HRESULT hr = _Modifier->CreateVertexExternal(a, tag, vertexFlags, vertex, path, tolerance, 1, external, 0);
  if (SUCCEEDED(hr) && external)
  {
    // GetSag2 is brought back to a length by the square root, then doubled: a value of 0.01 gives
    // 2 x 0.1 = 0.2.
    hr = _Modifier->ExplicitVertexExternal(external, 2.0 * std::sqrt(support->GetSag2()));
    if (SUCCEEDED(hr))
    {
      topVertex = external;
      return hr;
    }
  }
  else
    print.TraPrint("TopManager::CreateIsolatedVertex : vertex create %u renvoie E_FAIL\n",
                   external ? external->GetTag() : 0u);
  if (FAILED(hr))
    VyrQelTraceServices::Exit("\"CreateIsolatedVertex FAILED\"", 1, __FILE__, __LINE__);
  return hr;
}

// The count is returned whatever report says; report only decides whether a count above zero is
// traced and logged. No edge is changed.
int VyrQelTopManagerAlgorithms::CheckForIsolatedEdges(unsigned char report)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return 0;
  int count = 0;
  for (VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (edge->IsFlagged(VyrQelTopStatus::Active) <= 0 || edge->IsFlagged(VyrQelTopStatus::External) <= 0)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // Closed edges are left out by start != end, and an edge with two free ends still counts once.
    // In an open chain of three edges A-B, B-C, C-D, the vertices A and D have degree 1, so the
    // first and last edges count and the middle one does not, giving 2.
    if (start && end && start != end && (start->GetDegree(0) == 1 || end->GetDegree(0) == 1))
      ++count;
  }
  if (count > 0 && report)
  {
    VyrQelTraceServices::_Print->TraPrint("Number of isolated edges found : %d\n", count);
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Isolated edge(s) found\"", E_FAIL);
  }
  return count;
}
