// A region record after its topology was rebuilt from the same geometry: its active technique binds
// itself to the new topological objects and stays as the record's only candidate.
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrTyped.h"

HRESULT VyrQelMsbRegionMeshability::RebindTechnique(VyrQelTopManager* topManager, VyrQelPath* path)
{
  VyrQelMsbMeshableVol* active = GetActiveTechnique();
  if (!active)
    return S_OK;
  _Computed = 1;
  const HRESULT bound = active->SetTopEntFromVyrEnt(topManager, path);
  if (FAILED(bound))
  {
    _Computed = 0;
    return bound;
  }
  _Computed = active->IsMeshable() ? 1 : 0;
  // The other candidates name objects of the old topology: they go, and a request that named one of
  // them goes with it.
  for (VyrQelMsbMeshableVol* candidate : VyrTyped<VyrQelMsbMeshableVol>(_Candidates))
  {
    if (candidate == active)
      continue;
    if (candidate == _UserTechnique)
      _UserTechnique = nullptr;
    if (candidate->IsStructured())
      _StructuredTried = 0;
    delete candidate;
  }
  _Candidates.RemoveAll();
  _Candidates.Append(active);
  _ActiveIndex = 0;
  _PreviousIndex = _SavedIndex = -1;
  _Exhausted = 0;
  _AlternativeBase = nullptr;
  _AlternativeSources.RemoveAll();
  return S_OK;
}
