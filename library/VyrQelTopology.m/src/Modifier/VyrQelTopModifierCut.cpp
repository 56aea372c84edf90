// Cutting edges and collapsing edges, through their operators; the OrBetter forms first reuse or
// activate an existing vertex near the cut.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The shared trace is read at each call instead of being kept in a constant, so a trace object set
// later is the one that gets used.
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

constexpr int kActiveVertex = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
// Edges shorter than this share of the model scale are not cut.
constexpr double kShortEdgeShare = 1e-5;

// A null vertex answers false, so callers can pass what a search gave them without testing it
// first.
bool InWire(const VyrQelTopVertex* vertex) { return vertex && vertex->HasStatus(VyrQelTopVertexStatus::InWire); }

}  // namespace

// ---- Cuts -------------------------------------------------------------------------------------------

HRESULT VyrQelTopModifier::CutEdgeNew(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex*& vertex,
                                      VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& kind)
{
  // The outputs are cleared before the first test, so a refusal by the checks or by the operator
  // leaves null pointers and a kind of 0. Unlike CutEdgeOrBetter, abscissa is a length along the
  // edge here, not a share of it.
  vertex = nullptr;
  first = second = nullptr;
  kind = 0;
  if (!edge)
  {
    VyrSysLogAbend("Invalid EdgeToCut");
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = edge->GetTopManager();
  if (!manager || !_OperCutEdge)
    return E_UNEXPECTED;
  // The tag is copied now because the failure trace comes after the Release below, when the edge
  // may no longer be there to ask.
  const unsigned tag = edge->GetTag();
  // While undo is active, a reference keeps the edge alive across the operator. The state is read
  // once into hold, so AddRef and Release stay paired even if the operator changes it; an early
  // return between the two would leak the reference.
  const bool hold = manager->IsUndoActive();
  if (hold)
    edge->AddRef();
  _OperCutEdge->SetOperands(edge, abscissa, UndoFlag());
  HRESULT result = _OperCutEdge->Check();
  if (SUCCEEDED(result))
    result = _OperCutEdge->Execute();
  if (hold)
    edge->Release();
  if (FAILED(result))
  {
    Print()->TraPrint("Edge %u -> Cut KO \n", tag);
    return result;
  }
  vertex = _OperCutEdge->GetCutVertex();
  first = _OperCutEdge->GetFirstEdge();
  second = _OperCutEdge->GetSecondEdge();
  kind = static_cast<int>(_OperCutEdge->GetNewVertexFlag());
  // A successful Execute is not enough: the vertex and both pieces must exist. On this E_FAIL the
  // outputs may already be partly filled.
  return vertex && first && second ? result : E_FAIL;
}

// Answers 0 when vertex can stand for the cut. The search for a nearby vertex runs first, then the
// checks on the edge, and a real cut is made only when no vertex was found. Codes 77 and 78 mean a
// failed activation, 79 a failed cut; other nonzero codes come from the search, the edge's own
// check or the tests here. Success does not promise two pieces: first and second can both be null.
std::int16_t VyrQelTopModifier::CutEdgeOrBetter(VyrQelTopEdge* edge, double relativeAbscissa, double tolerance,
                                                VyrQelTopVertex*& vertex, VyrQelTopEdge*& first,
                                                VyrQelTopEdge*& second, int& kind)
{
  first = second = nullptr;
  kind = 0;
  if (!edge)
  {
    VYR_QEL_LOG_ERROR("\"Invalid argument\"", E_FAIL);
    return -66;
  }
  vertex = nullptr;
  const short code = VyrQelTopEdge::IsCutEdgeOrBetterPossible(edge, relativeAbscissa, tolerance, vertex);
  if (code != 0)
  {
    // A nonzero code is final unless the vertex found lies in a wire, where activating it can
    // replace the cut. Callers should look at vertex even then: ExplicitVertexExternal accepts
    // codes 1 and 2 with a vertex, while the chain merge shifts the abscissa and tries again.
    if (!InWire(vertex))
    {
      if (VyrQelTopPrint::Get())
        Print()->TraPrint("CutEdgeOrBetter : IsCutOrBetterPossible Edge  %u cutPossible = %i\n", edge->GetTag(),
                          code);
      if (vertex)
      {
        // The edge stays whole, so it is handed back as first and second stays null.
        kind = ExistingVertex;
        first = edge;
      }
      return code;
    }
    kind = VertexActivated;
    if (SUCCEEDED(ActivateVertex(vertex, first, second)))
      return 0;
    if (VyrQelTopPrint::Get())
      Print()->TraPrint(" CutEdgeOrBetter ActivateVertex KO %u; ier=%i\n", vertex->GetTag(), 77);
    return 77;
  }
  const short checked = edge->Check();
  if (checked != 0)
  {
    Print()->TraPrint("CutEdgeOrBetter : Check Edge %u; ier=%i\n", edge->GetTag(), checked);
    return checked;
  }
  // A collapsed edge has no inside to cut. Its two ends must be the same current vertex, which is
  // then the answer, replacing whatever the search found.
  if (edge->HasStatus(VyrQelTopEdgeStatus::Collapsed))
  {
    Print()->TraPrint("edge %u collapsed\n", edge->GetTag());
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start && start == end)
    {
      vertex = start;
      kind = ExistingVertex;
      return 0;
    }
    Print()->TraPrint("ERREUR Edge %u declare Collapsed et ne l'est pas !!!\n", edge->GetTag());
    return -5;
  }
  if (!vertex)
  {
    // CutEdgeNew wants a length, so the share is scaled back: 0.25 on an edge of length 8 asks for
    // a cut at 2.
    if (SUCCEEDED(CutEdgeNew(edge, relativeAbscissa * edge->GetLengthOnTess(), vertex, first, second, kind)))
      return 0;
    Print()->TraPrint(" CutEdgeOrBetter CutEdge KO %u; ier=%i\n", edge->GetTag(), 79);
    return 79;
  }
  kind = VertexActivated;
  // The vertex already takes part in the topology, so nothing is split and both edges stay null
  // with an answer of 0.
  if (vertex->HasStatus(kActiveVertex))
    return 0;
  if (SUCCEEDED(ActivateVertex(vertex, first, second)))
    return 0;
  Print()->TraPrint(" CutEdgeOrBetter ActivateVertex KO %u; ier=%i\n", vertex->GetTag(), 78);
  return 78;
}

std::int16_t VyrQelTopModifier::CutEdgeOrBetter(VyrQelTopPositionOnEdge* position, double tolerance,
                                                VyrQelTopVertex*& vertex, VyrQelTopEdge*& first,
                                                VyrQelTopEdge*& second, int& kind)
{
  VyrQelTopEdge* edge = position ? position->GetEdge() : nullptr;
  if (!edge)
    return -55;
  const double length = edge->GetLengthOnTess();
  // The abscissa becomes a share of the length: 3 on an edge of length 12 gives 0.25. An edge
  // without length gives 0 and avoids the division.
  const double relative = length > 0.0 ? position->GetAbscissa() / length : 0.0;
  return CutEdgeOrBetter(edge, relative, tolerance, vertex, first, second, kind);
}

// Projects the point on the edge's curve and cuts there through the position form of
// CutEdgeOrBetter. The refusals made here are negative codes: -1 for an edge that is null or not
// external, -3 and -5 for a missing context, -6 for an edge that is too short.
std::int16_t VyrQelTopModifier::CutEdge(VyrQelTopEdge* edge, const double point[3], VyrQelTopVertex*& vertex,
                                        VyrQelTopEdge*& first, VyrQelTopEdge*& second, int& kind)
{
  vertex = nullptr;
  first = nullptr;
  kind = 0;
  if (!edge || !edge->HasStatus(VyrQelTopStatus::External))
    return -1;
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return -3;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return -5;
  const double scale = specifications->GetScaleFactor();
  const double length = edge->GetLengthOnTess();
  // With a scale of 1000 the limit is 0.01: an edge of 0.005 is refused, one of exactly 0.01 goes
  // on. The same length later serves as the tolerance of the search for a nearby vertex.
  if (length < scale * kShortEdgeShare)
    return -6;
  double abscissa = 0.0;
  if (const VyrQelTessCurve* curve = edge->GetCurveOnSupport())
  {
    double closest[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
    curve->ClosestPoint(point, closest, abscissa, distance);
  }
  // The projection can land slightly past the tessellated length; the clamp keeps the share
  // computed from it at 1 or less.
  abscissa = std::min(abscissa, length);
  VyrQelTopPositionOnEdge position(edge, abscissa, nullptr);
  return CutEdgeOrBetter(&position, scale * kShortEdgeShare, vertex, first, second, kind);
}

// ---- Collapses --------------------------------------------------------------------------------------

std::int16_t VyrQelTopModifier::MakeEdgeCollapsable(VyrQelTopEdge*& edge, int& action)
{
  // Prepares a collapse by removing other edges that join the same two vertices. The edge is
  // passed by reference because a merge replaces it, so the caller must go on with the returned
  // one. The action is written only for a merge (4) or a collapse of another edge (5), so the
  // caller has to initialize it.
  if (!edge)
    return -4;
  if (!edge->IsActive())
    return -2;
  if (!edge->HasStatus(VyrQelTopStatus::External))
    return -3;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return -6;
  VyrQelListOfTopologicalObject common;
  start->GetCommonObjects(end, VyrQelTopologicalDimension::Edge, common, 3, nullptr);
  if (common.Size() == 1)
  {
    if (common.GetAt(0) == edge)
      return 0;
    Print()->TraPrint("MakeEdgeCollapsable: 1 common Edge Tag %u != %u", common.GetAt(0)->GetTag(), edge->GetTag());
    return -5;
  }
  const double length = edge->GetLengthOnTess();
  const int count = common.Size();
  for (int i = 0; i < count; ++i)
  {
    auto* other = static_cast<VyrQelTopEdge*>(common.GetAt(i));
    if (!other || other == edge)
      continue;
    const double otherLength = other->GetLengthOnTess();
    // For a length of 2, another edge of 8 stops the work with 94, while one of 7.9 goes on to the
    // tests below. The second half matters at length 0: two edges without length do not end here.
    if (otherLength >= 4.0 * length && otherLength > length)
    {
      Print()->TraPrint("Collapse Edge  %u n'est pas le plus court !!\n", edge->GetTag());
      return 94;
    }
    if (otherLength < 4.0 * length && other->GetDegree(0) == 1)
    {
      // A neighbour of degree 1 can only be merged, and only when the pair is alone between the
      // two vertices and both have degree 1.
      if (!(count == 2 && edge->GetDegree(0) == 1))
      {
        Print()->TraPrint("MakeEdgeCollapsable edge(%u) KO ed %u Free !\n", edge->GetTag(), other->GetTag());
        return 10;
      }
      std::int16_t mode = 0;
      VyrQelTopDomain* domain = nullptr;
      if (VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(edge, other, mode, domain) < 0 || !domain)
      {
        Print()->TraPrint("MakeEdgeCollapsable edge(%u) KO pas de domain commun !\n", edge->GetTag());
        return 7;
      }
      VyrQelTopEdge* mother = edge;
      // The caller's pointer is cleared before the merge, which may consume the edge, so a failure
      // answers -10 with a null edge and not a stale one.
      edge = nullptr;
      std::int16_t status = 0;
      VyrQelTopEdge* merged = nullptr;
      if (FAILED(MergeEdgeBetter(mother, other, mode, domain, status, merged)))
      {
        Print()->TraPrint("MergeEdge %i eme edge(%u) KO\n", i, other->GetTag());
        return -10;
      }
      edge = merged;
      action = 4;
      return 0;
    }
    if (otherLength < 4.0 * length)
    {
      Print()->TraPrint("MakeEdgeCollapsable Collapse %i edge(%u) \n", i, other->GetTag());
      VyrQelTopVertex* vertex = nullptr;
      // The other edge is collapsed, not the caller's, and the loop then goes on with the
      // remaining common edges. S_FALSE, for one already collapsed, counts as success.
      const HRESULT collapsed = CollapseEdge(other, vertex, 0);
      action = 5;
      if (FAILED(collapsed))
      {
        Print()->TraPrint("CollapseEdge %i eme edge(%u) renvoie %i\n", i, other->GetTag(), -15);
        return -15;
      }
    }
  }
  return 0;
}

HRESULT VyrQelTopModifier::CollapseEdge(VyrQelTopEdge* edge, VyrQelTopVertex*& vertex, std::int16_t mode)
{
  vertex = nullptr;
  if (!edge)
  {
    VyrSysLogAbend("Invalid EdgeToCollapse");
    return E_INVALIDARG;
  }
  if (!_Algorithms || !GetTopManager() || !_OperCollapseEdge)
    return E_UNEXPECTED;
  // S_FALSE passes SUCCEEDED while vertex stays null, so callers must test vertex before using it.
  if (edge->HasStatus(VyrQelTopEdgeStatus::Collapsed))
    return S_FALSE;
  _OperCollapseEdge->SetEdge(edge, mode, UndoFlag());
  const HRESULT checked = _OperCollapseEdge->Check();
  if (FAILED(checked))
    return checked;
  const HRESULT result = _OperCollapseEdge->Execute();
  vertex = _OperCollapseEdge->GetResultVertex();
  // A failure of Execute, whatever its code, comes out as E_FAIL; only the code of Check is passed
  // on unchanged.
  return SUCCEEDED(result) && vertex ? result : E_FAIL;
}

HRESULT VyrQelTopModifier::CollapseNullEdge()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return E_INVALIDARG;
  VyrQelTopEdge* next = nullptr;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = next)
  {
    // The next edge is read first because the collapse may take the current one out of the list.
    next = static_cast<VyrQelTopEdge*>(edge->GetNext());
    if (!edge->HasStatus(VyrQelTopStatus::External))
      continue;
    const double length = edge->GetLengthOnTess();
    // Null means lost in rounding when added to 1: a length of 1e-17 is collapsed, one of 1e-15 is
    // kept. The limit is absolute and does not follow the model scale.
    if (length + 1.0 != 1.0)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    VyrQelTopVertex* vertex = nullptr;
    // A failed collapse is only traced, and the walk goes on to the other edges, so S_OK says that
    // the list was walked, not that each null edge is gone.
    if (SUCCEEDED(CollapseEdge(edge, vertex, 0)))
      Print()->TraPrint("Collapse nul length edge =%u(%u, %u), len=%e\n", edge->GetTag(), start->GetTag(),
                        end->GetTag(), length);
    else
      Print()->TraPrint(" Failed to collapse edge =%u(%u, %u), len=%e\n", edge->GetTag(), start->GetTag(),
                        end->GetTag(), length);
  }
  return S_OK;
}
