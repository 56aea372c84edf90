/*
 * Records which criteria set each mesh is judged by, and falls back to one shared default set for
 * a mesh that was given none. The assignments sit in a single list behind a mutex: SetCriteriaSet
 * changes it and GetCriteriaSet searches it. The default set is built on first demand from the
 * known criteria and connectivities. The listener calls check their arguments and pass them on to
 * the mesh.
 */
#include "VyrQelMeshServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelMesh.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSet.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"

#include <mutex>
#include <utility>
#include <vector>

namespace
{
// The meshes that were given a set, in the order they were given one.
struct Assignments
{
  std::mutex lock;
  // A mesh has at most one entry, because SetCriteriaSet erases the old one before it adds
  // another. An entry holds a reference on both the mesh and the set.
  std::vector<std::pair<VyrIQelMesh*, VyrIQelCriteriaSet*>> sets;
};

Assignments& TheAssignments()
{
  static Assignments assignments;
  return assignments;
}

// Every criterion that judges a shape without geometry, with its usual limits for each element
// type it has limits for.
VyrIQelCriteriaSet* MakeDefaultSet()
{
  auto* set = new VyrQelCriteriaSet();
  set->SetName("Analysis");
  for (const VyrIQelCriterion* criterion : VyrQelCriterionServices::GetAllCriteria())
  {
    if (criterion->NeedsGeometry())
      continue;
    for (const VyrIQelConnectivity* connectivity : VyrQelConnectivityServices::GetAllConnectivities())
    {
      VyrQelCriterionRecord record;
      // A criterion without default limits for this connectivity gets no record for it; the other
      // connectivities are still tried.
      if (!criterion->IsAvailable(connectivity) ||
          FAILED(criterion->GetDefaultLimits(connectivity, record.FirstLimit, record.SecondLimit)))
        continue;
      record.Connectivity = connectivity;
      set->AddRecord(criterion, record);
    }
  }
  return set;
}
}  // namespace

// The same set is returned to all callers, so a change made to it shows on each mesh that has no
// set of its own.
VyrIQelCriteriaSet* VyrQelMeshServices::GetDefaultCriteriaSet()
{
  static VyrIQelCriteriaSet* const set = MakeDefaultSet();
  return set;
}

VyrIQelCriteriaSet* VyrQelMeshServices::GetCriteriaSet(VyrIQelMesh* mesh)
{
  if (!mesh)
    return nullptr;
  {
    Assignments& assignments = TheAssignments();
    const std::lock_guard<std::mutex> guard(assignments.lock);
    for (const auto& [assigned, set] : assignments.sets)
      if (assigned == mesh)
        return set;
  }
  return GetDefaultCriteriaSet();
}

// A null set removes the mesh's entry, which puts the mesh back on the default set.
HRESULT VyrQelMeshServices::SetCriteriaSet(VyrIQelMesh* mesh, VyrIQelCriteriaSet* set)
{
  if (!mesh)
    return E_INVALIDARG;
  std::vector<VyrBaseUnknown*> released;
  {
    Assignments& assignments = TheAssignments();
    const std::lock_guard<std::mutex> guard(assignments.lock);
    auto& sets = assignments.sets;
    for (auto at = sets.begin(); at != sets.end(); ++at)
      if (at->first == mesh)
      {
        released = {at->first, at->second};
        sets.erase(at);
        break;
      }
    if (set)
    {
      mesh->AddRef();
      // The new references are taken before the old ones are released below, so giving a mesh the
      // set it already has cannot destroy either object.
      set->AddRef();
      sets.emplace_back(mesh, set);
    }
  }
  // Released outside the lock: a mesh that goes may look for its set.
  for (VyrBaseUnknown* object : released)
    object->Release();
  return S_OK;
}

HRESULT VyrQelMeshServices::AddListener(VyrIQelMesh* mesh, VyrIQelMeshListener* listener)
{
  if (!mesh || !listener)
    return E_INVALIDARG;
  return mesh->AddListener(listener);
}

HRESULT VyrQelMeshServices::RemoveListener(VyrIQelMesh* mesh, VyrIQelMeshListener* listener)
{
  if (!mesh || !listener)
    return E_INVALIDARG;
  return mesh->RemoveListener(listener);
}
