// The edits of the topology layer: inactivating, constraining and activating edges, vertices and
// holes, cutting, collapsing and merging edges, edges created in a domain and orthogonal splits.
#include "VyrEQelTopology.h"

#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr const char* kErrorCatalog = "VyrQelTopologyErrors";
constexpr int kEditSeverity = 2;

// The trace object may not exist, so every use of it in this layer's helpers goes through a null
// test and then a test that it is active.
bool PrintOn() { return VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive(); }

HRESULT Log(const char* text, HRESULT hr)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

// The remesh request of the manager, set for the length of one modifier call.
class RemeshRequest
{
public:
  // Both branches write the manager's state, so a request left over from an earlier call has no
  // effect on the modifier call made under this object.
  RemeshRequest(VyrQelTopManager* manager, bool requested) : _manager(manager)
  {
    if (requested)
      _manager->SetRemeshRequested();
    else
      _manager->SetRemeshNotRequested();
  }
  // The destructor leaves the manager at "not requested" instead of restoring what it found. A
  // request therefore ends with its scope on each return path, and nested scopes would cancel the
  // outer one.
  ~RemeshRequest() { _manager->SetRemeshNotRequested(); }
  // A copy would clear the request when it is destroyed, while the first object is still supposed
  // to hold it.
  RemeshRequest(const RemeshRequest&) = delete;
  RemeshRequest& operator=(const RemeshRequest&) = delete;

private:
  VyrQelTopManager* _manager;
};
}  // namespace

// --- The edits --------------------------------------------------------------------------------------

namespace
{
// The guard of the edits: manager and algorithm layer, then its modifier.
HRESULT Guard(VyrQelTopManager* manager, VyrQelTopManagerAlgorithms* algorithms, bool algorithmsOnly)
{
  // With algorithmsOnly a missing manager is accepted, which suits the edits that never call the
  // manager themselves. The algorithm layer is needed in both cases.
  if ((!algorithmsOnly && !manager) || !algorithms)
    return Log("\"Failed to retreive Topology manager\"", E_FAIL);
  // The edits call GetModifier() again after this guard and use the pointer without a test, so
  // they must not run after a failed guard.
  if (!algorithms->GetModifier())
    return Log("\"Failed to retrieve Topology modifier\"", E_FAIL);
  return S_OK;
}

// The result is handed back unchanged, so an edit can report the error, trace its exit and return
// the failing code in one statement.
HRESULT ReportFailure(VyrBaseUnknown* object, const char* key, const char* exitText, HRESULT result)
{
  VyrQelError::ReportError(key, kErrorCatalog, object, kEditSeverity);
  VyrQelTraceServices::Exit(exitText, 1, __FILE__, __LINE__);
  return result;
}
}  // namespace

HRESULT VyrEQelTopology::InactivateEdge(VyrQelTopEdge* edge, unsigned char remesh, VyrQelTopDomain*& domain)
{
  // The output is cleared before any test, so a refused call leaves the caller with null and not
  // with a stale pointer.
  domain = nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge)
    return E_INVALIDARG;
  // The inner block ends the remesh request before the failure is reported. The result is declared
  // outside it so that it survives the block.
  HRESULT result = S_OK;
  {
    // Only the value 1 asks for a remesh here, and any other value turns the request off.
    // ConstrainEdge and ConstrainVertex accept any non-zero value.
    const RemeshRequest request(manager, remesh == 1);
    result = GetTopologyManagerAlgorithms()->GetModifier()->InactivateEdge(edge, domain, 1, 1, nullptr);
  }
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0051", "\"InactivateEdge FAILED\"", result);
  return result;
}

// Constraining streams the constraint state and then activates the edge. Any value of constrain
// other than 1 takes the opposite path, which clears the states and inactivates the edge. Failures
// go back as plain codes, without the error report that InactivateEdge and ActivateEdge make.
HRESULT VyrEQelTopology::ConstrainEdge(VyrQelTopEdge* edge, unsigned char constrain, int mode,
                                       unsigned char remesh)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!edge || !manager || !algorithms)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  // The ends are read before the edit, while the edge still has the topology the caller sees.
  edge->GetCurrentVertices(start, end);
  const VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool traced = reference && reference->IsActive();
  if (constrain == 1)
  {
    modifier->StreamConstraintState(edge, 1);
    // On an edge closed on a single vertex, both ends are the same object and its constraint state
    // is left as it is.
    if (start != end)
    {
      modifier->StreamConstraintState(start, 1);
      modifier->StreamConstraintState(end, 1);
    }
    const HRESULT result = modifier->ActivateEdge(edge, mode);
    if (SUCCEEDED(result) && traced)
      reference->TraPrint("VyrQelTopologyConstrainEdge: Contrain %s\n", edge->IsA());
    return result;
  }
  // The request is held until the function returns, so it covers the streamed states as well as
  // the inactivation.
  const RemeshRequest request(manager, remesh != 0);
  modifier->StreamConstraintState(edge, 0);
  modifier->StreamConstraintState(start, 0);
  modifier->StreamConstraintState(end, 0);
  // The modifier needs somewhere to put the resulting domain, but this method does not pass it on.
  // Callers who want it use InactivateEdge.
  VyrQelTopDomain* domain = nullptr;
  const HRESULT result = modifier->InactivateEdge(edge, domain, mode, 1, nullptr);
  if (SUCCEEDED(result) && traced)
    reference->TraPrint("VyrQelTopologyConstrainEdge: Uncontrain %s\n", edge->IsA());
  return result;
}

HRESULT VyrEQelTopology::ActivateEdge(VyrQelTopEdge* edge)
{
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), false));
  if (!edge)
    return E_INVALIDARG;
  // The mode is fixed at 1 here, whereas ConstrainEdge passes on the mode of its caller.
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->ActivateEdge(edge, 1);
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0052", "\"ActivateEdge FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::InactivateVertex(VyrQelTopVertex* vertex, unsigned char remesh,
                                          VyrQelTopEdgeWire*& wire)
{
  // The wire is the edge that the modifier leaves in place of the vertex and its neighbours, or
  // null. CreateOrthogonalSplit relies on it to recover an edge after undoing a cut, so it has to
  // be null whenever nothing was produced.
  wire = nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  if (!vertex)
    return E_INVALIDARG;
  HRESULT result = S_OK;
  {
    const RemeshRequest request(manager, remesh == 1);
    result = GetTopologyManagerAlgorithms()->GetModifier()->InactivateVertex(vertex, wire, 1, nullptr);
  }
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0053", "\"InactivateVertex FAILED\"", result);
  return result;
}

HRESULT VyrEQelTopology::ConstrainVertex(VyrQelTopVertex* vertex, unsigned char constrain,
                                         unsigned char remesh)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!vertex || !manager || !algorithms)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
    return E_UNEXPECTED;
  const VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool traced = reference && reference->IsActive();
  if (constrain == 1)
  {
    // A refused constraint state ends the edit before the vertex is activated. ConstrainEdge, in
    // contrast, goes on without looking at the results of its streams.
    VYR_TRY(modifier->StreamConstraintState(vertex, 1));
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    const HRESULT result = modifier->ActivateVertex(vertex, first, second);
    if (SUCCEEDED(result) && traced)
      reference->TraPrint("VyrQelTopologyConstrainVertex: Contrain %s\n", vertex->IsA());
    return result;
  }
  // This runs before the remesh request is opened, so a failure here returns with the manager's
  // request untouched.
  VYR_TRY(modifier->StreamConstraintState(vertex, 0));
  const RemeshRequest request(manager, remesh != 0);
  VyrQelTopEdgeWire* wire = nullptr;
  const HRESULT result = modifier->InactivateVertex(vertex, wire, 1, nullptr);
  if (SUCCEEDED(result) && traced)
    reference->TraPrint("VyrQelTopologyConstrainVertex: Uncontrain %s\n", vertex->IsA());
  return result;
}

HRESULT VyrEQelTopology::ActivateVertex(VyrQelTopVertex* vertex)
{
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  if (!vertex)
    return E_INVALIDARG;
  // The modifier gives back two edges with the activated vertex. This method needs neither and
  // drops them.
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->ActivateVertex(vertex, first, second);
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0054", "\"ActivateVertex FAILED\"", result);
  return result;
}

// The hole is designated by one of its edges. The report flag only decides whether a failed
// activation is shown as an error, and the failing code is returned in both cases.
HRESULT VyrEQelTopology::ActivateHole(VyrQelTopEdge* edge, unsigned char activate, unsigned char report)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopFaceContour* hole = manager->GetHoleContourContaining(edge, 1);
  // This failure comes before the modifier is asked, so it does not depend on the report flag.
  if (!hole)
    return VYR_FAIL("the edge lies on no hole contour");
  VyrQelTopModifier* modifier = GetTopologyManagerAlgorithms()->GetModifier();
  // Any value of activate other than 1 inactivates the hole.
  const HRESULT result = activate == 1 ? modifier->ActivateHole(hole) : modifier->InactivateHole(hole);
  const VyrTrace* reference = VyrQelTraceServices::_MshRef;
  if (SUCCEEDED(result) && reference && reference->IsActive())
    reference->TraPrint(activate == 1 ? "VyrQelTopologyConstrainHole: Activate %s\n"
                                      : "VyrQelTopologyConstrainHole: Inactivate %s\n",
                        hole->IsA());
  if (FAILED(result) && report)
    return ReportFailure(this, activate == 1 ? "TopologyERR_0065" : "TopologyERR_0064",
                         "\"Hole Activation FAILED\"", result);
  return result;
}

// The point is turned into a position between 0 and 1 along the edge's curve, and the modifier
// then cuts there or picks what it finds better. The status and the three objects come from the
// modifier. They are reset first, so early refusals return null objects and status 0.
HRESULT VyrEQelTopology::CutEdge(VyrQelTopEdge* edge, const double point[3], double tolerance,
                                 VyrQelTopVertex*& vertex, VyrQelTopEdge*& first, VyrQelTopEdge*& second,
                                 int& status)
{
  vertex = nullptr;
  first = second = nullptr;
  status = 0;
  VyrQelTopManager* manager = GetTopologyManager();
  VYR_TRY(Guard(manager, GetTopologyManagerAlgorithms(), false));
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  if (!edge)
    return E_INVALIDARG;
  // The test is written as a negated comparison so that NaN is refused together with negative
  // values.
  if (!(tolerance >= 0.0))
  {
    VyrQelError::ReportError("TopologyERR_0055", kErrorCatalog, this, kEditSeverity);
    return VYR_FAIL("the tolerance is negative");
  }
  // Zero stands for the default tolerance, 2 % of the maximum mesh size: a size of 10 gives 0.2.
  // CreateOrthogonalSplit uses this default.
  if (tolerance == 0.0)
    tolerance = 0.02 * specifications->GetMaxSize();
  // An edge without a curve gets the length -1.0. That value passes the next test, since -1.0 +
  // 1.0 is 0.0, so the edge still reaches the modifier with position 0.
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const double length = curve ? curve->GetLength(curve->GetNumberOfPoints() - 1) : -1.0;
  // Adding 1.0 makes lengths lost in rounding count as zero: 1e-17 + 1.0 is exactly 1.0, while
  // 1e-10 + 1.0 is not. This also keeps a zero out of the division below.
  if (length + 1.0 == 1.0)
  {
    VyrQelError::ReportError("TopologyERR_0056", kErrorCatalog, this, kEditSeverity);
    return VYR_FAIL("the edge has no length on the support");
  }
  // Without a curve or without a point, the position passed to the modifier stays at the start of
  // the edge.
  double relative = 0.0;
  if (curve && point)
  {
    double projection[3] = {0.0, 0.0, 0.0};
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(point, projection, abscissa, distance);
    // An abscissa of 3 on a length of 12 gives 0.25. The clamp keeps an abscissa slightly beyond
    // either end, such as 12.001, within the range at 1.0.
    relative = std::clamp(abscissa / length, 0.0, 1.0);
  }
  // The answer is a small code and no HRESULT: 0, 1 and 2 are accepted, and anything else becomes
  // E_FAIL after the trace.
  const std::int16_t code = GetTopologyManagerAlgorithms()->GetModifier()->CutEdgeOrBetter(
      edge, relative, tolerance, vertex, first, second, status);
  if (code >= 0 && code <= 2)
    return S_OK;
  if (PrintOn())
    VyrQelTraceServices::_Print->TraPrint("modifier -> CutEdgeOrBetter Edge %u renvoie %i\n", edge->GetTag(),
                                          code);
  return ReportFailure(this, "TopologyERR_0057", "\"CreateVertexOnEdge FAILED\"", E_FAIL);
}

HRESULT VyrEQelTopology::CollapseEdge(VyrQelTopEdge* edge, short mode, VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  // Only the algorithm layer and its modifier are needed, so a missing manager does not stop the
  // collapse.
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  if (!edge)
    return E_INVALIDARG;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->CollapseEdge(edge, vertex, mode);
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0058", "\"CollapseEdge FAILED\"", result);
  return result;
}

namespace
{
// The mode and the domain that the operator proposes are dropped, because only the yes or no
// matters here. Zero and negative answers both mean no.
bool MergeTest(VyrQelTopEdge* mother, VyrQelTopEdge* father)
{
  std::int16_t mode = 0;
  VyrQelTopDomain* domain = nullptr;
  return VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(mother, father, mode, domain) > 0;
}
}  // namespace

// With two edges, the pair itself is tested. With one edge, the method looks for a partner among
// the edges that join the same two vertices, and one accepted partner is enough.
bool VyrEQelTopology::IsMergeable(VyrQelTopEdge* first, VyrQelTopEdge* second)
{
  if (!first)
    return false;
  // For a given pair it is enough that one of the two edges is active with degree 2, so this half
  // of the condition is computed once.
  const bool firstUsable = first->GetDegree(0) == 2 && first->IsActive();
  if (second)
  {
    if (second == first)
      return false;
    if (firstUsable || (second->GetDegree(0) == 2 && second->IsActive()))
      return MergeTest(second, first);
    return false;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  if (!start || !end)
    return false;
  VyrQelListOfTopologicalObject common;
  // Asking the start vertex for the edges it shares with the end vertex yields the candidates that
  // run parallel to the first edge.
  start->GetCommonObjects(end, VyrQelTopologicalDimension::Edge, common, 3, nullptr);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(common))
  {
    // When the first edge does not meet the degree condition, candidates of degree 0 are skipped
    // before the more detailed merge test.
    if (edge && (firstUsable || edge->GetDegree(0) != 0) && MergeTest(first, edge))
      return true;
  }
  return false;
}

HRESULT VyrEQelTopology::MergeEdge(VyrQelTopEdge* first, VyrQelTopEdge* second, short mode,
                                   VyrQelTopDomain* domain, VyrQelTopEdge*& merged)
{
  merged = nullptr;
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  if (!first || !second)
    return E_INVALIDARG;
  // The modifier's status is not passed on, so callers learn the outcome from the result code and
  // the merged edge.
  std::int16_t status = 0;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->MergeEdgeOrBetter(
      first, second, mode, domain, status, merged);
  if (FAILED(result))
  {
    if (PrintOn())
      VyrQelTraceServices::_Print->TraPrint("modifier -> MergeEdge ( Edge %u et %u) KO\n", first->GetTag(),
                                            second->GetTag());
    return ReportFailure(this, "TopologyERR_0059", "\"MergeEdge FAILED\"", result);
  }
  return result;
}

int VyrEQelTopology::IsEdgeInSameDomain(VyrQelTopEdge* edge, VyrQelTopologicalObject* object)
{
  if (!edge)
    return 0;
  // No object means no restriction, so the answer is yes. A missing edge is a no, and that test
  // comes first.
  if (!object)
    return 1;
  VyrQelListOfTopologicalObject common;
  edge->GetCommonObjects(object, VyrQelTopologicalDimension::Domain, common);
  // Sharing a domain counts only while that domain is active, so inactive domains in the list are
  // passed over.
  for (VyrQelTopologicalObject* domain : common)
    if (domain && domain->IsActive())
      return 1;
  return 0;
}

bool VyrEQelTopology::IsVertexInSameDomain(VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  if (!first)
    return false;
  // As in IsEdgeInSameDomain, a missing second argument is a yes and a missing first one is a no,
  // so the two vertices are not interchangeable when one may be null.
  if (!second)
    return true;
  VyrQelListOfTopologicalObject common;
  second->GetCommonObjects(first, VyrQelTopologicalDimension::Domain, common, 0, nullptr);
  for (VyrQelTopologicalObject* domain : common)
    if (domain && domain->IsActive())
      return true;
  return false;
}

HRESULT VyrEQelTopology::CreateEdgeInDomain(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                            VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& created)
{
  // The caller's list is emptied before any check and never appended to, so a refused call leaves
  // it empty.
  created.RemoveAll();
  if (!first || !second)
    return E_INVALIDARG;
  if (first == second)
  {
    VyrQelError::ReportError("TopologyERR_0060", kErrorCatalog, this, kEditSeverity);
    return VYR_FAIL("the two vertices are the same");
  }
  // The domain is not tested: CreateOrthogonalSplit passes null and leaves the choice to the
  // modifier.
  VYR_TRY(Guard(GetTopologyManager(), GetTopologyManagerAlgorithms(), true));
  VyrQelMapOfTopologicalObject createdMap;
  VyrQelTessCurve* curve = nullptr;
  const HRESULT result = GetTopologyManagerAlgorithms()->GetModifier()->CreateEdgeBetweenVertices(
      domain, first, second, 0, nullptr, nullptr, nullptr, 1, created, createdMap, curve, -1.0, 1);
  // The curve comes back with a reference that this method must release. Doing so before the
  // result is tested covers the failing call too.
  if (curve)
    curve->Release();
  if (FAILED(result))
    return ReportFailure(this, "TopologyERR_0061", "\"CreateEdgeInDomain FAILED\"", result);
  return result;
}

// The method projects the vertex on the edge's curve, cuts the edge there and joins the vertex to
// the cut. It first tries the orthogonal projection along the reference and then, in some cases,
// the closest point, so at most two cuts are attempted. On success, created is the vertex made by
// the cut.
HRESULT VyrEQelTopology::CreateOrthogonalSplit(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, const double reference[3],
                                               VyrQelTopVertex*& created)
{
  created = nullptr;
  if (!edge || !vertex)
    return E_INVALIDARG;
  VyrQelTopManager* manager = GetTopologyManager();
  // A missing manager gives null specifications, so the single test below covers both.
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!specifications || !curve)
    return VYR_FAIL("no mesh specifications, or the edge has no curve on the support");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return E_UNEXPECTED;
  double p[3];
  vertex->GetCurrentCoor(p);
  double q[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  // For a vertex that already ends this edge, the closest point of the curve is the vertex itself,
  // and no split can come from it. The flag rules out the second attempt.
  const bool atEnd = vertex == start || vertex == end;
  VyrTrace* print = VyrQelTraceServices::_Print;

  // Cuts the edge at q and joins the vertex to the cut; a failed join undoes the cut and gives back
  // the edge that the undo leaves.
  HRESULT result = E_FAIL;
  // The lambda works on the method's own variables: it sets result, and after an undone cut it
  // replaces edge and curve. A second attempt then runs on the edge that exists at that moment.
  // Retry becomes true only in that case, so a cut that fails outright is not tried again.
  auto splitAt = [&](VyrQelTopEdge* target, bool& retry) {
    retry = false;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int status = 0;
    // Tolerance 0.0 selects CutEdge's default of 2 % of the maximum mesh size.
    result = CutEdge(target, q, 0.0, created, first, second, status);
    if (FAILED(result))
      return false;
    VyrQelListOfTopologicalObject edges;
    result = CreateEdgeInDomain(vertex, created, nullptr, edges);
    if (SUCCEEDED(result))
      return true;
    print->TraPrint("Echec a la creation de l'edge de split\n");
    VyrQelTopEdgeWire* wire = nullptr;
    InactivateVertex(created, 0, wire);
    // The vertex has just been given up, so the caller must not receive it.
    created = nullptr;
    if (wire && wire->GetCurveOnSupport())
    {
      // The cut consumed the former edge and the wire now takes its place. The curve has to change
      // with it, because the next projection must be made on the geometry of the edge being cut.
      edge = wire;
      curve = wire->GetCurveOnSupport();
      retry = true;
    }
    return false;
  };

  double abscissa = 0.0;
  double distance = 0.0;
  // The tolerance follows the scale of the model: a scale factor of 100 gives 1e-3.
  const int found =
      curve->OrthogonalProjection(p, reference, 1e-5 * specifications->GetScaleFactor(), q, abscissa, distance);
  // Zero solutions lead to the closest point, one or more lead to a cut, and a negative answer
  // skips both attempts and ends in the failure report.
  bool tryClosest = found == 0;
  if (found >= 1)
  {
    print->TraPrint(" Split orthogonal OK : %f, %f, %f\n", q[0], q[1], q[2]);
    bool retry = false;
    if (splitAt(edge, retry))
      return result;
    // After a failed cut or an undo without a usable wire, the edge can no longer be relied on, so
    // the closest point is tried only when the lambda allowed it.
    tryClosest = retry;
  }
  if (tryClosest)
  {
    print->TraPrint(" Split orthogonal KO : Essai de Closest point\n");
    if (atEnd)
      result = E_FAIL;
    else
    {
      double s = 0.0;
      double d = 0.0;
      // After an undone cut, this is the curve of the wire, not the one the method started with.
      curve->ClosestPoint(p, q, s, d);
      bool retry = false;
      if (splitAt(edge, retry))
      {
        print->TraPrint("Closest point OK  : proj = %f,%f,%f\n", q[0], q[1], q[2]);
        return result;
      }
    }
  }
  // The caller gets the code of the last failed step, or E_FAIL if no step left one. This report
  // can come on top of the one already made by CutEdge or CreateEdgeInDomain.
  return ReportFailure(this, "TopologyERR_0062", "\"Orthogonal Projection FAILED\"", FAILED(result) ? result : E_FAIL);
}

void VyrEQelTopology::ActivateAllTessFace()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
  {
    // There is no result to return, so a missing manager is only written to the log.
    Log("\"Failed to retreive Topology manager\"", E_FAIL);
    return;
  }
  manager->ActivateAllTessFace(0, nullptr);
}
