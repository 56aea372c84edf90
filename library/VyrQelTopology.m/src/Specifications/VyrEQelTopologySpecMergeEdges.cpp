/*
 * Merges two linked edges into one, and finds the result again afterwards. GetEdgesToMerge
 * resolves the connector's link to exactly two edges, and Apply passes them to the topology edit
 * inside a forced context. Nothing is stored about the outcome, so GetTopologicalObjects must
 * deduce it: FindMergedEdge looks for an edge whose ancestry leads back to the two, and if that
 * fails, the link itself is read again and accepted when it names nothing but products of a merge.
 */
#include "VyrEQelTopologySpecMergeEdges.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecMergeEdges, VyrQelExtITopologySpecification, "VyrQelMergeEdgeLocalSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecMergeEdges);

namespace
{
bool IsMergeEdge(const VyrQelTopEdge* edge) { return edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Merge)); }

// Gives the i-th piece of an edge, or null if none is delivered. The vertices and the orientation
// are there because the call returns them along with the piece.
VyrQelTopEdge* ComponentOf(const VyrQelTopEdge* edge, int i)
{
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 1;
  edge->GetComponentAt(i, component, first, second, orientation);
  return component;
}

// A merge edge, or an edge made of pieces among which a merge edge lies: what a merge leaves.
bool IsMergeProduct(const VyrQelTopEdge* edge)
{
  if (IsMergeEdge(edge))
    return true;
  // Looks one level down: a merge edge nested inside a piece's own pieces is not found.
  for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
    if (const VyrQelTopEdge* component = ComponentOf(edge, i); component && IsMergeEdge(component))
      return true;
  return false;
}
}  // namespace

VyrEQelTopologySpecMergeEdges::VyrEQelTopologySpecMergeEdges()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecMergeEdges");
}
VyrEQelTopologySpecMergeEdges::~VyrEQelTopologySpecMergeEdges()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecMergeEdges");
}

// Both edges are null on entry to the checks. If the second object is the one that is not an edge,
// the method fails with the first already set, so a caller must look at the result or at both
// pointers.
HRESULT VyrEQelTopologySpecMergeEdges::GetEdgesToMerge(VyrQelTopEdge*& first, VyrQelTopEdge*& second)
{
  first = second = nullptr;
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the merge has no local specification");
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  const HRESULT found = GetGeometryLink(link, onSpecification);
  VyrIQelGeometryLink_var held;
  // Attached before the checks, so that the link is released whichever of them returns.
  held.Attach(link);
  if (onSpecification)
    return VYR_FAIL("the merge's link is held by the specification itself");
  if (FAILED(found) || !link)
    return FAILED(found) ? found : E_FAIL;
  VyrQelListOfTopologicalObject objects;
  // The count must be exactly two. Once a merge has replaced both edges by one, the link may name
  // a single object, and this test then fails.
  if (FAILED(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects)) || objects.Size() != 2)
    return VYR_FAIL("the merge does not link two objects");
  VyrQelTopologicalObject* one = objects.GetAt(0);
  VyrQelTopologicalObject* two = objects.GetAt(1);
  if (!one || one->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the first object to merge is not an edge");
  // The cast is valid because the dimension was tested just above; the same holds for the second
  // edge.
  first = static_cast<VyrQelTopEdge*>(one);
  if (!two || two->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("the second object to merge is not an edge");
  second = static_cast<VyrQelTopEdge*>(two);
  return S_OK;
}

HRESULT VyrEQelTopologySpecMergeEdges::Apply()
{
  // A merge collects no errors of its own, and keeps those of before: the edit reports its failure.
  VyrIQelTopologyEdit_var edit;
  edit.Attach(GetTopologyEdit());
  if (!edit)
    return VYR_FAIL("the topology has no edit");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  GetEdgesToMerge(first, second);  // a missing edge reaches the edit, which refuses it

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  VyrQelTopEdge* merged = nullptr;
  const HRESULT result = edit->MergeEdge(first, second, 0, nullptr, merged);
  context.Reset();
  // Success codes other than S_OK are reduced to S_OK, while a failure keeps its own code.
  return FAILED(result) ? result : S_OK;
}

bool VyrEQelTopologySpecMergeEdges::IsValidSelection(int, VyrBaseUnknown**) { return true; }

HRESULT VyrEQelTopologySpecMergeEdges::GetTopologicalObjects(VyrQelListOfTopologicalObject& objects)
{
  // The search from the two original edges comes first. If the fallback does not work out either,
  // the code returned is that of this first search.
  const HRESULT found = FindMergedEdge(objects);
  if (SUCCEEDED(found))
    return found;
  // The link names the current objects on its CAD edges: once the merge has replaced the two edges
  // (and the part has joined what it made to its neighbours), it names the current edges that hold
  // the merge edges, which are what the merge made as they stand now.
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  const HRESULT linked = GetGeometryLink(link, onSpecification);
  VyrIQelGeometryLink_var held;
  held.Attach(link);
  VyrQelListOfTopologicalObject current;
  // The fallback needs the same kind of link as the merge: one held by a connector, leading to at
  // least one object.
  if (!local || onSpecification || FAILED(linked) || !link ||
      FAILED(VyrQelTopSpecificationTools::GetLinkedObjects(link, local, current)) || current.Size() == 0)
    return found;
  for (int i = 0; i < current.Size(); ++i)
  {
    VyrQelTopologicalObject* object = current.GetAt(i);
    // One object that is not an edge, or an edge with no merge edge in it, rejects the whole set,
    // because the link may still name ordinary edges that no merge has made.
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge ||
        !IsMergeProduct(static_cast<VyrQelTopEdge*>(object)))
      return found;
  }
  objects.RemoveAll();
  objects.Append(current);
  return S_OK;
}

// Works in three steps: gather the pieces of the two edges, take as candidates the edges that join
// the current ends of the first one, and score the candidates by how many of those pieces are
// parents of their merge edges.
HRESULT VyrEQelTopologySpecMergeEdges::FindMergedEdge(VyrQelListOfTopologicalObject& objects)
{
  objects.RemoveAll();
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VYR_TRY(GetEdgesToMerge(first, second));
  if (!first || !second)
    return VYR_FAIL("the specification names no two edges to merge");

  VyrQelListOfTopologicalObject components;
  // These pieces are what the parents of a merge edge are compared with, as a merge may have been
  // made piece by piece.
  for (const VyrQelTopEdge* edge : {first, second})
    for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
      if (VyrQelTopEdge* component = ComponentOf(edge, i))
        components.Append(component);
  components.RemoveDuplicate();

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the first edge lacks a current vertex");
  VyrQelListOfTopologicalObject candidates;
  start->GetCommonObjects(end, VyrQelTopologicalDimension::Edge, candidates, 0, nullptr);
  candidates.RemoveDuplicate();

  // The merged edge is the candidate whose merge components were made from the parts of the two edges.
  VyrQelTopEdge* chosen = nullptr;
  int bestScore = 0;
  for (int i = 0; i < candidates.Size(); ++i)
  {
    auto* candidate = static_cast<VyrQelTopEdge*>(candidates.GetAt(i));
    // The two edges may themselves join these vertices, but they are the sources of the merge and
    // not its result.
    if (!candidate || candidate == first || candidate == second)
      continue;
    const int count = candidate->GetNumberOfComponents();
    if (count == 1)
    {
      // With one component there is nothing to score: the candidate must be a merge edge and the
      // child of both edges. That is conclusive, so the search stops.
      if (IsMergeEdge(candidate) && first->GetChild() == candidate && second->GetChild() == candidate)
      {
        chosen = candidate;
        break;
      }
      continue;
    }
    int score = 0;
    for (int k = 0; k < count; ++k)
    {
      VyrQelTopEdge* component = ComponentOf(candidate, k);
      if (!component || !IsMergeEdge(component))
      {
        // One component that is not a merge edge rules the candidate out: -1 stays below the best
        // score, which starts at 0.
        score = -1;
        break;
      }
      // The two edges that the merge edge was made from.
      for (int parent = 0; parent < 2; ++parent)
        if (components.Locate(component->GetParentEdge(parent)) > 0)
          ++score;
    }
    // A candidate of two merge edges whose parents are all known scores 4 and beats one that
    // scores 2. On a tie, the later candidate is taken.
    if (score >= bestScore)
    {
      bestScore = score;
      chosen = candidate;
    }
  }
  if (!chosen || chosen->GetDimension() != VyrQelTopologicalDimension::Edge)
    return VYR_FAIL("no edge is chosen to merge with");
  // An external edge is itself the answer. Another one may have been divided or joined since, so
  // the edges that now stand for it are given instead.
  if (chosen->IsExternal())
    objects.Append(chosen);
  else
    chosen->GetCurrentEdges(0, objects, nullptr);
  return S_OK;
}
