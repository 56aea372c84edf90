// The guides operator: the guide edges along the sides or at the corners of a thin area go.
#include "VyrQelTopAreaOperSimplifyGuides.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
// Simplify's work ends by clearing this flag on an edge, and only once the edge has been
// inactivated.
constexpr int kGuiding = 0x200;
constexpr int kCurrentBits = 0x1 | 0x2;
constexpr unsigned kNoPropagationBit = 0x1;  // of the step's third parameter

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

bool IsGuiding(const VyrQelTopologicalObject* object) { return object && object->IsGuiding(); }

// Returns null both when the side has no edge use and when the use has no edge, so callers test
// one pointer for either case.
VyrQelTopEdge* SideEdge(const VyrQelTopArea& area, int side)
{
  VyrQelTopEdgeUse* use = area.GetEdgeUse(side);
  return use ? use->GetEdge() : nullptr;
}

// The guide edges along the area's sides, then those at its guiding corner vertices.
void CollectGuides(const VyrQelTopArea& area, VyrQelTopEdge* e1, VyrQelTopEdge* e2,
                   VyrQelListOfTopologicalObject& guides)
{
  // A null edge fails IsGuiding, so this function needs no check of its own on e1 and e2.
  if (IsGuiding(e1))
    guides.Append(e1);
  if (IsGuiding(e2))
    guides.Append(e2);
  // One list gathers the edges of all four corners, so an edge that joins two guiding corners can
  // turn up twice until duplicates are removed.
  VyrQelListOfTopologicalObject around(1);
  for (const auto& [side, end] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}})
  {
    VyrQelTopPositionOnArea* position = area.GetPtOnArea(side, end);
    VyrQelTopVertex* vertex = position ? position->GetVertex() : nullptr;
    if (IsGuiding(vertex))
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, kCurrentBits, 0);
  }
  // The second RemoveDuplicate, on guides, is still needed: a guiding side edge appended above can
  // also be found here through its corner vertex.
  around.RemoveDuplicate();
  for (VyrQelTopologicalObject* edge : around)
    if (IsGuiding(edge))
      guides.Append(edge);
  guides.RemoveDuplicate();
}
}  // namespace

VyrQelTopAreaOperSimplifyGuides::VyrQelTopAreaOperSimplifyGuides() : VyrQelTopAreaOperOnPropagation(14, kPropagations)
{}

VyrQelTopAreaOperSimplifyGuides::~VyrQelTopAreaOperSimplifyGuides() = default;

HRESULT VyrQelTopAreaOperSimplifyGuides::Init(VyrQelTopAreaManagerSimplification* manager)
{
  VyrQelTopAreaOperator::Init(manager);
  return S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyGuides::Reset(void* propagation)
{
  const HRESULT result = VyrQelTopAreaOperOnPropagation::Reset(propagation);
  return FAILED(result) ? result : S_OK;
}

// Gives each live area that has an edge on both sides a propagation, and lists that propagation as
// a candidate only if CollectGuides finds at least one guide for it.
void VyrQelTopAreaOperSimplifyGuides::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                         VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager || !step)
    return;
  _Step = step;
  // The chains of an earlier step go, each once, before the map forgets them.
  _Manager->DeleteAllPropagations();
  candidates.Reset();
  for (VyrQelTopArea* area = _Manager->GetFirstArea(); area; area = area->GetNextArea())
  {
    // An area that already has a propagation in this pass is left alone, so it is not given a
    // second one.
    if (area->IsDeleted() || _Manager->GetPropagation(area))
      continue;
    VyrQelTopEdge* e1 = SideEdge(*area, 1);
    VyrQelTopEdge* e2 = SideEdge(*area, 2);
    if (!e1 || !e2)
      continue;
    VyrQelTopAreaPropagation* propagation = _Manager->CreatePropagation(area, 0, 0.0);
    if (!propagation)
      continue;
    VyrQelListOfTopologicalObject guides;
    CollectGuides(*area, e1, e2, guides);
    // A propagation that brought no guide is deleted at once, since nothing in the candidate map
    // would lead back to it.
    if (guides.IsEmpty())
      _Manager->DeletePropagation(propagation, nullptr);
    else
      candidates.Add(propagation, this);
  }
  if (VyrTrace* print = Print())
    print->TraPrint("Number of objects for treatment:%d\n", candidates.NbElements());
}

// A refusal also deletes the propagation, so the caller must not use the object after false. With
// a third parameter of 5, 5 & 1 is 1 and the candidate is refused; with 4 the result is 0 and the
// base class decides.
bool VyrQelTopAreaOperSimplifyGuides::IsToTreat(void* object, double& key, int)
{
  // Set before any test, so that the key has a defined value even when the object is null.
  key = -1.0;
  auto* propagation = static_cast<VyrQelTopAreaPropagation*>(object);
  const bool treat = propagation && _Step && !(static_cast<unsigned>(_Step->GetParameter(3)) & kNoPropagationBit) &&
                     VyrQelTopAreaOperOnPropagation::IsToTreat(propagation, key, 0);
  if (!treat && _Manager && propagation)
    _Manager->DeletePropagation(propagation, nullptr);
  return treat;
}

// All the early returns are in Simplify, so the current propagation is deleted here after a
// success and after a failure alike. The result is kept first and returned unchanged.
HRESULT VyrQelTopAreaOperSimplifyGuides::Execute()
{
  const HRESULT result = Simplify();
  if (_Manager)
    _Manager->DeletePropagation(_CurrentPropagation, &_ModifiedAreas);
  return result;
}

HRESULT VyrQelTopAreaOperSimplifyGuides::Simplify()
{
  VyrQelTopManagerAlgorithms* algorithms = _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
  if (!_CurrentPropagation || !_Step || !algorithms || !algorithms->GetTopManager() ||
      _CurrentPropagation->GetNumberOfAreas() == 0)
    return VYR_FAIL("no propagation, step or topology, or the propagation has no area");
  VyrQelTopArea* area = nullptr;
  // Only the area at index 0 is simplified; other areas of the propagation are not looked at here.
  _CurrentPropagation->GetAreaAt(0, area, nullptr, nullptr);
  if (!area || area->IsDeleted())
    return VYR_FAIL("the propagation's first area is missing or deleted");
  if (!area->IsValid())
  {
    // The area is marked deleted before the failure is returned, so InitListToSimplify will pass
    // over it next time.
    area->SetDeleted();
    return VYR_FAIL("the propagation's first area is invalid");
  }
  if (const HRESULT checked = area->Check(0); FAILED(checked))
  {
    if (VyrQelTopPrint::Get() && Print())
      Print()->TraPrint("-VyrQelTopAreaOperSimplifyGuides::Execute : check de la zone mince %u de la propagation "
                        "invalide \n",
                        static_cast<unsigned>(area->GetTag()));
    area->SetDeleted();
    return checked;
  }
  _WorkList.RemoveAll();
  VyrQelTopEdge* e1 = SideEdge(*area, 1);
  VyrQelTopEdge* e2 = SideEdge(*area, 2);
  if (!e1 || !e2)
    return VYR_FAIL("the area lacks an edge on one of its sides");
  // The guides are collected afresh rather than remembered from InitListToSimplify, because other
  // treatments may have changed the edges in between.
  CollectGuides(*area, e1, e2, _WorkList);
  int edges = 0;
  int vertices = 0;
  VYR_TRY(InactivateEdges(edges, vertices));
  if (VyrTrace* print = Print())
    print->TraPrint("Simplification of area: %u, NbInactivatedEdges=%d, NbinactivatedVertices=%d\n",
                    static_cast<unsigned>(area->GetTag()), edges, vertices);
  return S_OK;
}

HRESULT VyrQelTopAreaOperSimplifyGuides::InactivateEdges(int& edges, int& vertices)
{
  edges = vertices = 0;
  if (!_Manager)
    return E_INVALIDARG;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  // The loop runs over a copy, so it does not depend on _WorkList staying unchanged while edges
  // are inactivated.
  const std::vector<VyrQelTopologicalObject*> guides(_WorkList.begin(), _WorkList.end());
  VyrQelListOfTopologicalObject ends;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(guides))
  {
    if (!edge)
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    // The ends are read before the edge is inactivated, because they are needed afterwards to
    // count the vertices that went with it.
    edge->GetCurrentVertices(a, b);
    if (!a || !b)
      return S_OK;
    VyrQelTopDomain* domain = nullptr;
    // A failure skips only this edge: it keeps its guiding flag, is not counted, and the next
    // guide is tried.
    if (FAILED(VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges, 0.0,
                                                      1)))
      continue;
    edge->SetNotFlag(kGuiding);
    ends.Append(a);
    if (b != a)
      ends.Append(b);
    ++edges;
  }
  // Guides that follow each other share a vertex. For edges A-B and B-C the list is A, B, B, C and
  // becomes A, B, C; if only B has lost its current status, the counts are 2 edges and 1 vertex.
  ends.RemoveDuplicate();
  for (VyrQelTopologicalObject* vertex : ends)
    if (vertex && !vertex->HasStatus(kCurrentBits))
      ++vertices;
  return S_OK;
}
