// The micro guide edges operator: a guide edge under the micro-edge limit goes, then its ends.
#include "VyrQelTopAreaOperSimplifyMicroEdgeGuides.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
constexpr int kGuideEdge = 0x1203;  // active, external, guiding, double
// This is kGuideEdge without kGuiding: 0x1203 less 0x200 is 0x1003. Searching with it finds
// neighbours whether or not they guide.
constexpr int kCurrentDouble = 0x1003;
constexpr int kGuiding = 0x200;
constexpr unsigned kNoEdges = 0x10;        // of the step's first parameter
constexpr double kMicroEdgeRatio = 1.001;  // of the minimum size

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
}  // namespace

VyrQelTopAreaOperSimplifyMicroEdgeGuides::VyrQelTopAreaOperSimplifyMicroEdgeGuides()
    : VyrQelTopAreaOperOnEdge(3, kEdges)
{}

VyrQelTopAreaOperSimplifyMicroEdgeGuides::~VyrQelTopAreaOperSimplifyMicroEdgeGuides() = default;

HRESULT VyrQelTopAreaOperSimplifyMicroEdgeGuides::Init(VyrQelTopAreaManagerSimplification* manager)
{
  const HRESULT result = VyrQelTopAreaOperator::Init(manager);
  return FAILED(result) ? result : S_OK;
}

// Must succeed before Execute, which needs _CurrentEdge. Both checks come before any change, so a
// refused call leaves the previous edge and lists as they were. The two lists are emptied so that
// they describe the treatment of this one edge.
HRESULT VyrQelTopAreaOperSimplifyMicroEdgeGuides::Reset(void* edge)
{
  if (!edge)
    return VYR_FAIL("no edge is given");
  if (!_Manager)
    return E_INVALIDARG;
  _CurrentEdge = static_cast<VyrQelTopEdge*>(edge);
  _ModifiedEdges.RemoveAll();
  _ModifiedAreas.RemoveAll();
  return S_OK;
}

// Listing, IsToTreat and Execute all use this one test, so they agree on the limit. For a _MinSize
// of 2.0 the limit handed on is 2.002.
bool VyrQelTopAreaOperSimplifyMicroEdgeGuides::IsMicroGuideEdge(VyrQelTopEdge* edge) const
{
  return VyrQelTopAreaOperMicroEdge::IsMicroEdge(edge, kMicroEdgeRatio * _MinSize, _MeshSize);
}

// Lists the micro guide edges, and also the micro edges that meet a guide edge at one of its ends,
// even when that guide edge is itself too long to be listed.
void VyrQelTopAreaOperSimplifyMicroEdgeGuides::InitListToSimplify(VyrQelTopAreaSimplificationStep* step,
                                                                  VyrQelMapPtrToPtr& candidates)
{
  if (!_Manager)
    return;
  _Step = step;
  // The map is emptied before the step is examined, so a step that switches edges off leaves no
  // candidates from an earlier one. A first parameter of 0x12 does so, since 0x12 & 0x10 is not
  // zero.
  candidates.Reset();
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!step || (static_cast<unsigned>(step->GetParameter(1)) & kNoEdges) || !manager)
    return;
  const auto add = [&](VyrQelTopEdge* edge) {
    // An edge can be reached in its own turn and again from the ends of its neighbours, hence the
    // test before adding.
    if (!candidates.IsIn(edge))
      candidates.Add(edge, this);
  };
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->HasStatus(kGuideEdge))
      continue;
    if (IsMicroGuideEdge(edge))
      add(edge);
    VyrQelTopVertex* v1 = nullptr;
    VyrQelTopVertex* v2 = nullptr;
    edge->GetCurrentVertices(v1, v2);
    // An edge without both vertices has no neighbours to search, but it stays a candidate if it
    // was added just above.
    if (!v1 || !v2)
      continue;
    // A closed edge has one vertex at both ends: it is looked at once.
    const std::vector<VyrQelTopVertex*> ends = v2 == v1 ? std::vector{v1} : std::vector{v1, v2};
    for (VyrQelTopVertex* vertex : ends)
    {
      VyrQelListOfTopologicalObject around;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, kCurrentDouble, 0);
      for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(around))
      {
        if (!other || !IsMicroGuideEdge(other))
          continue;
        if ((other->GetStatus() & kGuideEdge) == 0 && vertex->GetDegree(0) > 3)
          continue;
        add(other);
      }
    }
  }
  if (VyrTrace* print = Print())
    print->TraPrint("Number of objects for treatment:%d\n", candidates.NbElements());
}

// Stricter than the listing: an edge found only through a neighbour's vertex must still have the
// kGuideEdge status here. The other tests are repeated because treating one candidate can change
// the edges around the next.
bool VyrQelTopAreaOperSimplifyMicroEdgeGuides::IsToTreat(void* object, double& key, int)
{
  key = -1.0;
  auto* edge = static_cast<VyrQelTopEdge*>(object);
  if (!edge || !_Step || !_Manager || !edge->HasStatus(kGuideEdge) || !IsMicroGuideEdge(edge) ||
      !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0) ||
      (static_cast<unsigned>(_Step->GetParameter(1)) & kNoEdges))
    return false;
  // The key is the edge's length on its tessellation; a refused edge leaves with -1.
  key = edge->GetLengthOnTess();
  return true;
}

HRESULT VyrQelTopAreaOperSimplifyMicroEdgeGuides::Execute()
{
  if (!_Manager || !_CurrentEdge || !_Step)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = _Manager->GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("there are no algorithms");
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  VyrQelTopEdge* edge = _CurrentEdge;
  VyrQelTopVertex* v1 = nullptr;
  VyrQelTopVertex* v2 = nullptr;
  edge->GetCurrentVertices(v1, v2);
  // An edge that no longer qualifies is not an error: nothing is changed and S_OK is returned.
  if ((static_cast<unsigned>(_Step->GetParameter(1)) & kNoEdges) ||
      !VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0) || !IsMicroGuideEdge(edge) || !v1 || !v2)
    return S_OK;
  // The ends are kept from before the inactivation, as they are treated after it. A closed edge
  // gives one entry, so its vertex is not treated twice.
  std::vector<VyrQelTopVertex*> ends{v1};
  if (v2 != v1)
    ends.push_back(v2);

  VyrQelTopDomain* domain = nullptr;
  if (SUCCEEDED(VyrQelTopAreaOperTools::InactivateEdge(_Manager, edge, domain, &_ModifiedAreas, &_ModifiedEdges, 0.0,
                                                       0)))
    edge->SetNotFlag(kGuiding);
  else
  {
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTopAreaOperSimplifyMicroEdgeGuides:  failed to inactivate guide edge=%u\n",
                      edge->GetTag());
    // With the edge still in place its vertices must stay too, so the loop below is given nothing
    // to do and the method still returns S_OK.
    ends.clear();
  }
  for (VyrQelTopVertex* vertex : ends)
  {
    VyrQelTopEdgeWire* merged = nullptr;
    // The result is not examined, so a vertex that cannot go neither stops the other one nor fails
    // the treatment.
    VyrQelTopAreaOperTools::InactivateVertex(_Manager, vertex, merged, &_ModifiedAreas, &_ModifiedEdges, 1);
  }
  return S_OK;
}
