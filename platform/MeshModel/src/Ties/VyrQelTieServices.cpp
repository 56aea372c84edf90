/*
 * Creates, removes and lists the ties kept by a mesh part. The part owns them, and each call fails
 * with E_INVALIDARG unless the part is a VyrEQelMeshPart.
 */
#include "VyrQelTieServices.h"

#include "VyrEQelMeshPart.h"
#include "VyrFillDictionary.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelTie.h"

namespace
{
VyrEQelMeshPart* PartOf(VyrIQelMeshPart* part) { return dynamic_cast<VyrEQelMeshPart*>(part); }
}  // namespace

VYR_DEFINE_CLASS(VyrQelTie, VyrIQelTie);
VYR_REGISTER_BOA(VyrIQelTie, VyrQelTie);

HRESULT VyrQelTieServices::CreateTie(VyrIQelMeshPart* part, const VyrQelListOfFEEntities& master,
                                     const VyrQelListOfFEEntities& slave, VyrIQelTie_var& tie)
{
  tie = nullptr;
  VyrEQelMeshPart* kept = PartOf(part);
  // Both sides need at least one entity; refusing here means nothing has been allocated or added
  // yet.
  if (!kept || master.GetNbOfEntities() == 0 || slave.GetNbOfEntities() == 0)
    return E_INVALIDARG;
  auto* made = new VyrQelTie(part, master, slave);
  kept->AddTie(made);  // the part's reference
  tie = made;          // the caller's
  // Drops the creation reference last, leaving the part's and the caller's.
  made->Release();
  return S_OK;
}

HRESULT VyrQelTieServices::RemoveAllTies(VyrIQelMeshPart* part)
{
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept)
    return E_INVALIDARG;
  // S_FALSE still counts as success under SUCCEEDED.
  return kept->RemoveAllTies() ? S_OK : S_FALSE;
}

HRESULT VyrQelTieServices::GetTies(VyrIQelMeshPart* part, std::vector<VyrIQelTie*>& ties)
{
  ties.clear();
  VyrEQelMeshPart* kept = PartOf(part);
  if (!kept)
    return E_INVALIDARG;
  // Raw pointers with no reference added here; a caller that keeps one past RemoveAllTies needs
  // its own.
  ties = kept->GetTies();
  return S_OK;
}
