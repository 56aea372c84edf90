// The logos taken out of the topology while it loads, each leaving a geometric feature for display.
#include "VyrQelTopFeatureServices.h"

#include "VyrCell.h"
#include "VyrFace.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureFaceRemoval.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrRawColl.h"
#include "VyrSwitch.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
// Deletes the features of the list up to its first null entry.
void DeleteListed(VyrQelTopFeatureManager* features, VyrQelList<VyrQelTopFeature>& listed)
{
  for (VyrQelTopFeature* feature : listed)
  {
    if (!feature)
      break;
    VyrQelTopFeature* doomed = feature;
    features->DeleteFeature(doomed);
  }
  // The caller fills this same list again after deleting from it, so it is emptied here even when
  // the loop stopped early at a null entry; otherwise the next deletion would meet pointers to
  // features already gone.
  listed.RemoveAll();
}

// Deletes the 3D holes of the list up to its first null entry, each with the elementary features
// it is made of.
void DeleteListedHoles(VyrQelTopFeatureManager* features, VyrQelList<VyrQelTopFeature>& listed)
{
  for (VyrQelTopFeature3DHole* feature : VyrTyped<VyrQelTopFeature3DHole>(listed))
  {
    if (!feature)
      break;
    // This has to come before DeleteFeature, because the hole is what gives access to its
    // elementary features.
    feature->DeleteElementaryFeatures();
    VyrQelTopFeature* doomed = feature;
    features->DeleteFeature(doomed);
  }
  listed.RemoveAll();
}

}  // namespace

// Works in a fixed order: collect the faces and the features tied to the logos, delete fillets and
// those features, turn the logos into geometric features, then inactivate the faces. S_OK is also
// the answer when the switch or a missing rule set leaves the logos untouched.
HRESULT VyrQelTopFeatureServices::ProcessLogosRemoval(VyrQelTopManagerAlgorithms* algorithms)
{
  // The switch turns the removal off.
  static const VyrSwitch keepLogos("VyrQelRemoveLogos");
  if (keepLogos.IsOn())
    return S_OK;
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  if (!topology)
    return VYR_FAIL("the topology has no manager or no component");
  if (!topology->GetRulesSet())
    return S_OK;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  // The fillet manager is tested as a precondition of the removal; this method makes no direct use
  // of it.
  if (!modifier || !features || !algorithms->GetFilletManager())
    return VYR_FAIL("the topology has no modifier, feature manager or fillet manager");

  VyrQelListOfTopologicalObject faces;
  VyrQelList<VyrQelTopFeature> sharing;
  // Starts from the chain of logos. The list sharing receives the features to delete as 3D holes,
  // and faces receives the faces to inactivate at the end.
  FilterFeaturesToRemove(algorithms, features->GetFirstFeature(VyrQelTopFeatureTypeLogo), VyrQelTopFeatureType3DHole,
                         sharing, faces);
  // The count is compared with the number of faces in the topology, so repeats would falsify it.
  // With 10 faces in the topology, 9 distinct ones plus one repeat would count as 10 and be taken
  // for full coverage.
  faces.RemoveDuplicate();
  // Logos that cover the whole topology leave it as it is: only the features go.
  const bool partial = faces.Size() < manager->GetNumberOfFace();
  if (partial)
  {
    modifier->DeleteFilletsFromFaces(&faces);
    DeleteListedHoles(features, sharing);
    // This second pass has no starting feature and reuses the list emptied by DeleteListedHoles.
    // It is given the same faces, so any face it adds is inactivated below as well.
    FilterFeaturesToRemove(algorithms, nullptr, VyrQelTopFeatureTypeRevolute, sharing, faces);
    DeleteListed(features, sharing);
  }
  for (VyrQelTopFeature* logo = features->GetFirstFeature(VyrQelTopFeatureTypeLogo); logo;)
  {
    // Deleting unlinks the logo: take the next one first.
    VyrQelTopFeature* next = logo->GetNext();
    // The geometric feature is built from the logo's faces, so it must be made before the logo is
    // deleted.
    CreateGeometricFeatureForLogoVisu(algorithms, logo);
    features->DeleteFeature(logo);
    logo = next;
  }
  // Inactivation waits until the loop is over, because the loop still reads the faces of the
  // logos.
  if (partial)
    VyrQelTopInactivateFeatureFaces(modifier, faces, 0);
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::CreateGeometricFeatureForLogoVisu(VyrQelTopManagerAlgorithms* algorithms,
                                                                    VyrQelTopFeature* feature)
{
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!feature || !specs || !modifier)
    return VYR_FAIL("no logo, topology manager, global specifications or modifier");
  double maxHeight = 0.0;
  double maxSize = 0.0;
  specs->GetLogosSuppressionParameters(maxHeight, maxSize);
  // The values come from the global specifications, not from measuring the logo, so logos handled
  // under the same specifications get the same numbers. Limits of 0.4 for the height and 6 for the
  // size give {0, 0.2, 0, 3}.
  const double pairs[4] = {0.0, maxHeight / 2.0, 0.0, maxSize / 2.0};
  VyrQelTopSkin skin(algorithms, 0);
  feature->GetAllFaces(&skin);
  if (skin.GetNbFaces() == 0)
    return VYR_FAIL("the logo has no face");
  // Supports are recorded by the tag of the underlying VyrFace. A topological face without one
  // adds nothing, so the collection can be shorter than the skin.
  VyrRawColl<int> supports;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    if (VyrQelTopFace* face = skin.GetFace(index); face && face->GetVyrFace())
      supports.Append(static_cast<int>(face->GetVyrFace()->GetTag()));
  const VyrRawColl<int> none;
  if (!modifier->CreateGeometricFeature(VyrQelShapeLogo, 2, pairs, &none, &supports, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr))
    return VYR_FAIL("the logo's geometric feature was not created");
  return S_OK;
}
