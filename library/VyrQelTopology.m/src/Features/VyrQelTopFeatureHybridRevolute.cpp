/*
 * Collects the faces of several revolutes in the base skin of one feature and remembers which
 * revolutes were added. AddRevolute reads the faces through a temporary skin, then copies them to
 * the base skin, which needs a feature manager with its algorithm layer.
 */
#include "VyrQelTopFeatureHybridRevolute.h"

#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopSkin.h"
#include "VyrTrace.h"

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureHybridRevolute, VyrQelTopFeatureTypeHybridRevolute);

VyrQelTopFeatureHybridRevolute::VyrQelTopFeatureHybridRevolute(VyrQelTopFeatureManager* manager,
                                                               VyrQelTopFeature* head, std::uint32_t key)
    : VyrQelTopFeatureRevolute(manager, head, key)
{
}

VyrQelTopFeatureHybridRevolute::~VyrQelTopFeatureHybridRevolute()
{
  _Revolutes.RemoveAll();
  Remove();
}

HRESULT VyrQelTopFeatureHybridRevolute::AddRevolute(VyrQelTopFeatureRevolute* revolute)
{
  VyrQelTopFeatureManager* manager = GetFeatureManager();
  if (!revolute || !manager)
    return E_INVALIDARG;
  // A revolute given twice has a single entry.
  _Revolutes.AddUnique(revolute);
  VyrQelTopManagerAlgorithms* algorithms = manager->GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("a hybrid revolute without algorithm layer");
  // The temporary skin holds the faces first, so a failed GetAllFaces leaves the base skin
  // untouched.
  VyrQelTopSkin faces(algorithms, 1);
  VYR_TRY(revolute->GetAllFaces(&faces));
  // A hybrid whose base skin was removed gets a new one for the faces it takes.
  VyrQelTopSkin* base = MakeBaseSkin();
  if (!base)
    return VYR_FAIL("a hybrid revolute without base skin and without algorithm layer");
  for (int index = 0; index < faces.GetNbFaces(); ++index)
    base->AddFace(faces.GetFace(index));
  return S_OK;
}
