// Repairs of a studio mesh: the optimisation of its bad elements, the condensation of nodes along
// the shortest edge path between two edges, and the merge of face partitions that keep triangles
// in a mesh that must hold quadrangles only.
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelEQCManager.h"
#include "VyrQelEQCManagerServices.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshServices.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStServices.h"
#include "VyrQelStTools.h"
#include "VyrQelStVisu.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

namespace
{
constexpr int kFirstEdgeColour = 95;
constexpr int kLastEdgeColour = 96;
constexpr int kPathColour = 97;
// With a mesh size of 10, edge partitions shorter than 20 can be inactivated.
constexpr double kShortEdgeRatio = 2.0;  // of the mesh size

VyrIQelMeshPart* MeshPartOf(VyrIQelStudio* studio)
{
  VyrIQelMeshPart_var part(studio->GetBase());
  return part;
}

// The title needs a trace, while the quality dump runs with or without one.
void PrintQuality(VyrIQelMeshPart* part, VyrIQelCriteriaSet* set, const char* title)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
  {
    print->TraPut("\n\n");
    print->TraPut(title);
    print->TraPut("------------------\n");
  }
  VyrQelEQCManager quality(part, set);
  VyrQelEQCManagerServices::Dump(quality);
}

bool IsSelected(const VyrIQelStPartition* partition, const VyrRawCollint* selection)
{
  // No selection at all means that every partition is selected, whereas an existing but empty list
  // selects none.
  if (!selection)
    return true;
  const int tag = static_cast<int>(partition->GetTag());
  for (int i = 1; i <= selection->Size(); ++i)
    if ((*selection)[i] == tag)
      return true;
  return false;
}

bool HoldsATriangle(const VyrIQelStPartition* partition)
{
  // A face's fathers are its sides, so three fathers make a triangle. The search stops at the
  // first one.
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->GetNbOfFathers() == 3)
      return true;
  return false;
}

// A partition the fix may remesh: any partition when asked for all, else one without active spec.
bool Considered(const VyrIQelStPartition* partition, int allPartitions)
{
  return allPartitions || !partition->GetActiveSpec();
}

// The shortest bounding edge partition of the candidate that the merge may inactivate.
VyrIQelStPartition* EdgeToInactivate(VyrIQelStPartition* candidate, const VyrRawCollint* selection,
                                     int allPartitions, double limit)
{
  VyrIQelStPartition* best = nullptr;
  double shortest = 0.0;
  unsigned int n = 0;
  VyrIQelStPartition** fathers = candidate->GetFathers(n);
  for (unsigned int i = 0; fathers && i < n; ++i)
  {
    VyrIQelStPartition* edge = fathers[i];
    // An edge partition with a single son has no second face partition to merge with, so it is
    // passed over with those that are outside the selection or may not be remeshed.
    if (!edge || edge->GetDimension() != 1 || !Considered(edge, allPartitions) || !IsSelected(edge, selection) ||
        edge->GetNumberOfSons() == 1)
      continue;
    unsigned int m = 0;
    VyrIQelStPartition** sons = edge->GetSons(m);
    // Inactivating the edge affects each partition it bounds, so one son outside the selection, or
    // one that may not be remeshed, rules the edge out.
    bool allQualify = true;
    for (unsigned int k = 0; sons && k < m; ++k)
      allQualify = allQualify && Considered(sons[k], allPartitions) && IsSelected(sons[k], selection);
    if (!allQualify)
      continue;
    double length = 0.0;
    // An edge whose length cannot be computed is skipped, as is one exactly at the limit.
    if (FAILED(VyrQelStServices::ComputeLength(edge, length)) || !(length < limit))
      continue;
    // The strict comparison keeps the first of two equally short edges.
    if (!best || length < shortest)
    {
      best = edge;
      shortest = length;
    }
  }
  return best;
}
}  // namespace

// Collects the elements rated bad and passes them to the optimiser in one call. Success with
// nothing changed is the result when there are none.
HRESULT VyrQelStFixBadElements(VyrIQelStudio* studio, int trace)
{
  if (!studio)
    return E_INVALIDARG;
  VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
  VyrIQelMeshPart* part = MeshPartOf(studio);
  // The criteria set of the mesh takes precedence over the studio's; the latter serves when there
  // is no mesh part or the mesh has no set.
  if (part)
    if (VyrIQelCriteriaSet* meshSet = VyrQelMeshServices::GetCriteriaSet(part->GetMesh()))
      set = meshSet;

  VyrQelListOfFEEntities elements;
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  VYR_TRY(VyrQelStudioOfMeshServices::AddElements(studio, elements, set, &bad));
  if (elements.Size() == 0)
    return S_OK;
  if (trace)
    PrintQuality(part, set, "STATS BEFORE OPTIM\n");

  double values[3] = {0.0, 0.0, 0.0};
  studio->GetDeviationSizes(values[0], values[1], values[2]);
  // Each deviation criterion is switched on only if its size is positive: sizes 0.5, 0 and 0 give
  // the switches 1, 0 and 0.
  const unsigned char switches[3] = {values[0] > 0.0, values[1] > 0.0, values[2] > 0.0};
  studio->SetVerboseMode(0);
  // The status is held instead of returned at once, so that the verbose mode is set to 1 after a
  // failure too.
  const HRESULT optimised = VyrQelStMeshEditingServices::OptimizeElements(
      studio, &elements, /*topology=*/1, switches, values, /*fourthSwitch=*/1, /*grow=*/1, /*keepSpecs=*/1,
      /*reshape=*/1, /*criteriaSet=*/nullptr, /*fullDisplacement=*/0, /*zone=*/nullptr);
  studio->SetVerboseMode(1);
  if (SUCCEEDED(optimised) && trace)
    PrintQuality(part, set, "STATS AFTER OPTIM\n");
  return optimised;
}

// Finds the shortest edge path between the two edges, then either condenses its nodes or, with
// execute at 0, only colours the path and both edges without changing the mesh.
HRESULT VyrQelStCondenseNodes(VyrQelStEdge* first, VyrQelStEdge* second, double tolerance, int option, int execute)
{
  if (!first || !second || first == second)
    return E_INVALIDARG;
  VyrQelStListOfObjects path(10);
  double cost = 0.0;
  const HRESULT found = VyrQelStudioOfMeshServices::ComputeShortestEdgePath(first, second, nullptr, path, cost);
  if (FAILED(found))
    return found;
  // No path is not an error, but S_FALSE lets the caller see that nothing was done.
  if (path.GetNumberOf() == 0)
    return S_FALSE;
  if (execute)
    return VyrQelStCondensation::CondenseNodes(path, tolerance, option);
  VyrIQelStPartition* partition = first->GetPartition();
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  if (!studio)
    return E_UNEXPECTED;
  if (VyrQelStVisu* visu = studio->GetVisu())
  {
    visu->ShowObject(first, kFirstEdgeColour, -1, 0, 0);
    visu->ShowObject(second, kLastEdgeColour, -1, 0, 0);
    for (VyrQelStObject* edge : path)
      visu->ShowObject(edge, kPathColour, -1, 0, 0);
  }
  return found;
}

// Works in two stages: it picks at most one short edge partition for each candidate with a
// triangle, then has them inactivated together and empties the face partitions that result. On
// success, partitions holds what is left to mesh and count its number; both are empty when there
// was nothing to change.
HRESULT VyrQelStFixQuadOnlyMesh(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions, int& count,
                                int allPartitions)
{
  partitions.Reset();
  count = 0;
  if (!studio)
    return E_INVALIDARG;
  VyrRawCollint* selection = studio->GetListOfSelectedPartitions();

  VyrQelStListOfPartitions candidates(10);
  // The candidates are gathered before any change, so the studio's partitions are not modified
  // while they are being walked.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (IsSelected(partition, selection) && HoldsATriangle(partition))
      candidates.Add(partition);
  if (candidates.GetNumberOf() == 0)
    return S_OK;

  const double limit = kShortEdgeRatio * studio->GetMeshSize();
  VyrRawCollint tags;
  for (VyrIQelStPartition* candidate : candidates)
  {
    if (!Considered(candidate, allPartitions))
      continue;
    if (VyrIQelStPartition* edge = EdgeToInactivate(candidate, selection, allPartitions, limit))
    {
      const int tag = static_cast<int>(edge->GetTag());
      bool known = false;
      // Two neighbouring candidates can choose the same edge, and its tag must go into the list
      // once.
      for (int i = 1; i <= tags.Size(); ++i)
        known = known || tags[i] == tag;
      if (!known)
        tags.Append(tag);
    }
  }
  if (tags.Size() == 0)
    return S_OK;

  // The list of created partitions is made if needed and cleared before the optimisation, so that
  // the tags read afterwards come from this run and not from an earlier one.
  VyrRawCollint* created = studio->GetListOfCreatedPartitions();
  if (!created)
  {
    studio->CreateListOfCreatedPartitions();
    created = studio->GetListOfCreatedPartitions();
  }
  if (!created)
    return S_FALSE;
  *created = VyrRawCollint();
  VyrIQelOptimizeConstraints* constraints = studio->GetOptimizeConstraints();
  if (!constraints)
    return S_OK;
  int changes = 0;
  constraints->OptimizeConstraints(0, tags, changes);
  // Without a change no partition is emptied and the output list stays empty.
  if (changes == 0)
    return S_OK;

  // The new partitions join an existing selection, as their tags could not be in it before.
  // Without a selection everything already counts as selected.
  if (selection)
    for (int i = 1; i <= created->Size(); ++i)
      selection->Append((*created)[i]);
  for (int i = 1; i <= created->Size(); ++i)
  {
    const int tag = (*created)[i];
    // The tag is tested for being positive before the cast, since a negative one would turn into a
    // large unsigned number.
    VyrIQelStPartition* partition = tag > 0 ? studio->GetPartition(static_cast<unsigned int>(tag)) : nullptr;
    if (partition && partition->GetDimension() == 2)
      partition->EmptyWithSpec(1, 1, 0);
  }
  // Asked for after the emptying, so that the new face partitions can appear among the unmeshed
  // ones.
  VYR_TRY(studio->GetUnMeshed(partitions));
  count = partitions.GetNumberOf();
  return S_OK;
}
