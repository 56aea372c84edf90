/*
 * Runs single edits on a meshed topology (activate, inactivate, collapse or cut an edge or a
 * vertex) and tells the caller which edges they touched. An edit fetches the modifier of the
 * object's topology, tests its preconditions, lets the modifier do the change, then appends edges
 * to the caller's impacted list. Init must come first for the thresholds, which it reads from the
 * mesh specifications. The two inactivations live as free functions in the Local namespace, so
 * code without an operator at hand can use them, and the class methods only forward to them.
 */
#include "VyrQelTopSimplificationOperator.h"

#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSimplificationOperatorLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

using namespace VyrQelTopSimplificationOperatorLocal;

namespace
{
// Sets the longest accepted size from the mesh size: a mesh size of 10 gives 15.
constexpr double kMaxSizeRatio = 1.5;
constexpr double kCutTolerance = 1e-6;
// An edge shorter than this is cut at its middle, wherever the caller asked for the cut.
constexpr double kShortEdge = 1e-6;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
}  // namespace

namespace VyrQelTopSimplificationOperatorLocal
{
// Returns S_FALSE, which still passes SUCCEEDED, when the topology does not let the edge go. A
// caller that needs the edge to be inactive must compare with S_OK.
HRESULT InactivateEdgeOf(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!modifier)
    return VYR_FAIL("the edge's topology has no modifier");
  if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
    return S_FALSE;
  // The ends are read while the edge is still active; they are what leads to the neighbouring
  // edges to report once it is gone.
  const std::vector<VyrQelTopVertex*> ends = CurrentEnds(edge);
  VyrQelTopDomain* domain = nullptr;
  const HRESULT inactivated = modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
  // The modifier must also hand back a domain: a success code with a null domain counts as a
  // failure.
  if (FAILED(inactivated) || !domain)
  {
    Print("-VyrQelTopAreaOperCloseDomain::InactivateEdge KO for edge: %u\n", edge->GetTag());
    return VYR_FAIL("the modifier could not inactivate the edge");
  }
  AppendEdgesAround(ends, nullptr, impacted);
  return S_OK;
}

// A vertex that the topology test refuses gives S_OK with wireEdge null, so S_OK alone does not
// prove that the vertex became inactive.
HRESULT InactivateVertexOf(VyrQelTopVertex* vertex, VyrQelTopEdge*& wireEdge,
                           VyrQelListOfTopologicalObject* impacted)
{
  wireEdge = nullptr;
  VyrQelTopModifier* modifier = ModifierOf(vertex);
  if (!vertex || !modifier)
    return E_FAIL;
  if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1))
    return S_OK;
  // The modifier fills a pointer of the wire type, so a local receives it before it goes out as a
  // plain edge pointer.
  VyrQelTopEdgeWire* wire = nullptr;
  const HRESULT inactivated = modifier->InactivateVertex(vertex, wire, 1, nullptr);
  if (FAILED(inactivated))
  {
    Print("-VyrQelTopSimplificationOperator::InactivateVertex :  fail to inactivate vertex : %u\n", vertex->GetTag());
    return inactivated;
  }
  wireEdge = wire;
  AppendOnce(impacted, wireEdge);
  return S_OK;
}
}  // namespace VyrQelTopSimplificationOperatorLocal

VyrQelTopSimplificationOperator::VyrQelTopSimplificationOperator()
    : _WorkList(std::make_unique<VyrQelListOfTopologicalObject>())
{
}

// The pointers are only cleared, not deleted, because the operator does not own what they refer
// to. The work list is freed by its unique_ptr.
VyrQelTopSimplificationOperator::~VyrQelTopSimplificationOperator()
{
  _Algorithms = nullptr;
  _Impacted = nullptr;
  _Context = nullptr;
}

HRESULT VyrQelTopSimplificationOperator::Init(VyrQelTopManagerAlgorithms* algorithms, void* context)
{
  _Algorithms = algorithms;
  if (!algorithms || !algorithms->GetTopManager())
    return VYR_FAIL("no algorithms or no topology");
  _Context = context;
  // The thresholds are loaded once. When _MinSize is already zero or more, a further Init replaces
  // the algorithms and the context but keeps the sizes and angles in place.
  if (_MinSize >= 0.0)
    return S_OK;
  VyrQelTopGlobalSpecifications* specifications = algorithms->GetTopManager()->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  _MinSize = specifications->GetSimplificationSize();
  _MeshSize = specifications->GetMaxSize();
  _MaxSize = kMaxSizeRatio * _MeshSize;
  // The specifications give angles in radians and the operator keeps degrees: pi / 6 is stored as
  // 30.
  _MaxEdgeTangencyAngle = Degrees(specifications->GetMaxEdgeTangencyAngle());
  _MaxVertexTangencyAngle = Degrees(specifications->GetMaxVertexTangencyAngle());
  _MaxDisplacementFromConstraints = specifications->GetMaxNodeDeviationFromConstraint();
  _MaxDisplacementFromBoundary = specifications->GetMaxNodeDeviationFromBoundary();
  _ScaleFactor = specifications->GetScaleFactor();
  _MeshShape = specifications->GetMeshShape();
  // The minimum angle is optional: if it cannot be loaded, _MinAngle keeps its earlier value and
  // Init still succeeds.
  double minAngle = -1.0;
  if (SUCCEEDED(specifications->LoadMinAngleParameter(minAngle)))
    _MinAngle = minAngle;
  return S_OK;
}

// An edge that is already active, or that the topology does not allow to be activated, gives S_OK
// with nothing changed or reported.
HRESULT VyrQelTopSimplificationOperator::ActivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted,
                                                      int mode)
{
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!edge || !modifier)
    return E_FAIL;
  if (edge->IsActive() || !VyrQelTopOperActivateEdge::IsTopologicallyActivable(edge))
    return S_OK;
  const std::vector<VyrQelTopVertex*> ends = CurrentEnds(edge);
  const HRESULT activated = modifier->ActivateEdge(edge, mode);
  if (FAILED(activated))
  {
    Print("-VyrQelTopAreaOperCloseDomain::ActivateEdge : failed (ActivateEdge KO) pour l'edge: %u\n", edge->GetTag());
    return activated;
  }
  AppendEdgesAround(ends, edge, impacted);
  return S_OK;
}

// The caller must supply room for two edges. Both slots are cleared first, so an early return
// leaves them null.
HRESULT VyrQelTopSimplificationOperator::ActivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* edges[],
                                                        VyrQelListOfTopologicalObject* impacted)
{
  edges[0] = nullptr;
  edges[1] = nullptr;
  VyrQelTopModifier* modifier = ModifierOf(vertex);
  if (!vertex || !modifier)
    return E_FAIL;
  if (!vertex->GetTopManager()->GetTopology())
    return S_OK;
  const HRESULT activated = modifier->ActivateVertex(vertex, edges[0], edges[1]);
  if (FAILED(activated))
    return activated;
  AppendOnce(impacted, edges[0]);
  AppendOnce(impacted, edges[1]);
  return S_OK;
}

// The flag skips only the geometric test; the edge must be active and external in either case. On
// success vertex is the one left by the collapse, and the edges around it are reported.
HRESULT VyrQelTopSimplificationOperator::CollapseEdge(VyrQelTopEdge* edge, short collapseFlag,
                                                      bool skipGeometricTest, VyrQelTopVertex*& vertex,
                                                      VyrQelListOfTopologicalObject* impacted)
{
  vertex = nullptr;
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!edge || !edge->HasStatus(kActiveExternal) || !modifier)
    return VYR_FAIL("the edge is missing, not active and external, or has no modifier");
  if (!skipGeometricTest && !VyrQelTopOperCollapseEdge::IsGeometricallyCollapsable(edge))
    return VYR_FAIL("the edge cannot be collapsed geometrically");
  // Read before the collapse so that the failure message need not touch the edge afterwards.
  const unsigned tag = edge->GetTag();
  if (SUCCEEDED(modifier->CollapseEdge(edge, vertex, collapseFlag)) && vertex)
  {
    AppendEdgesAround({vertex}, nullptr, impacted);
    return S_OK;
  }
  Print("VyrQelTopSimplificationOperator::CollapseEdge : Failed to Collapse edge : %u \n", tag);
  return VYR_FAIL("the modifier could not collapse the edge");
}

// The abscissa is a length along the tessellation, from 0 to the edge's length inclusive, while
// the modifier wants a ratio: 2.5 on an edge of length 10 becomes 0.25.
HRESULT VyrQelTopSimplificationOperator::CutEdge(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex*& vertex,
                                                 VyrQelTopEdge* edges[], VyrQelListOfTopologicalObject* impacted)
{
  vertex = nullptr;
  edges[0] = nullptr;
  edges[1] = nullptr;
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!modifier)
    return VYR_FAIL("the edge's topology has no modifier");
  const double length = edge->GetLengthOnTess();
  if (abscissa < 0.0 || abscissa > length)
  {
    Print("-VyrQelTopSimplificationOperator::CutEdge Invalid abs=%f for edge %u of length=%f\n", abscissa,
          edge->GetTag(), length);
    return E_INVALIDARG;
  }
  // True for zero and for lengths too small to change 1.0 in double arithmetic, about 1e-16. It
  // stops such an edge before the division.
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no length");
  const double relative = length < kShortEdge ? 0.5 : abscissa / length;
  const unsigned tag = edge->GetTag();
  int kind = 0;
  const std::int16_t cut = modifier->CutEdgeOrBetter(edge, relative, kCutTolerance, vertex, edges[0], edges[1], kind);
  // Codes 0 to 2 count as success; anything else is a failure.
  if (cut < 0 || cut > 2)
  {
    Print("-VyrQelTopSimplificationOperator::CutEdge failed for edge %u\n", tag);
    return VYR_FAIL("the modifier could not cut the edge");
  }
  AppendOnce(impacted, edges[0]);
  AppendOnce(impacted, edges[1]);
  return S_OK;
}

HRESULT VyrQelTopSimplificationOperator::InactivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted)
{
  return InactivateEdgeOf(edge, impacted);
}

HRESULT VyrQelTopSimplificationOperator::InactivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge*& wireEdge,
                                                          VyrQelListOfTopologicalObject* impacted)
{
  return InactivateVertexOf(vertex, wireEdge, impacted);
}

// True for a free edge whose single contour is the only one of a domain lying on one face, and
// only if the contour's other edges are free too. Null components are passed over.
bool VyrQelTopSimplificationOperator::IsMonoContourLoop(VyrQelTopEdge* edge)
{
  if (!edge || !edge->HasStatus(VyrQelTopEdgeStatus::Free))
    return false;
  VyrQelTopDomainContour* contour = edge->IsMonoContour();
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  if (!domain || domain->GetNumberOfContour() != 1 || domain->GetNumberOfFaces(1) != 1)
    return false;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* component = contour->GetEdgeAt(i);
    if (component && !component->HasStatus(VyrQelTopEdgeStatus::Free))
      return false;
  }
  return true;
}
