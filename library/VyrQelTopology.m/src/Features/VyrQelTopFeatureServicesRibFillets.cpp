// Rib fillets made their own domains for the fillet-rib meshing rule, and the rib fillet that
// touches a domain.
#include "VyrQelTopFeatureServices.h"

#include "VyrFace.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopRibFilletRules.h"
#include "VyrQelTopSkin.h"
#include "VyrRawColl.h"
#include "VyrScopeExit.h"
#include "VyrSwitch.h"

#include <vector>

namespace
{
constexpr int kRibMeshingDomains = 4;  // with the fillet-rib meshing switch
constexpr int kRibDomains = 2;
constexpr int kActive = static_cast<int>(VyrQelTopStatus::Active);

// Copies the face pointers out of a local skin, so callers can go through them after the skin is
// destroyed. The vector holds pointers and owns no face.
std::vector<VyrQelTopFace*> FacesOf(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature)
{
  VyrQelTopSkin skin(algorithms, 1);
  feature->GetAllFaces(&skin);
  std::vector<VyrQelTopFace*> faces;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    faces.push_back(skin.GetFace(index));
  return faces;
}

// The faces of the newest feature of the chain with a marked face.
void MarkedFeatureFaces(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* first,
                        VyrQelListOfTopologicalObject& faces)
{
  // Relies on marks set by the caller, whose face key reservation must still be open. The search
  // stops at the first feature that qualifies, so later ones in the chain are not looked at.
  for (const VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
  {
    const std::vector<VyrQelTopFace*> own = FacesOf(algorithms, feature);
    bool marked = false;
    for (const VyrQelTopFace* face : own)
      marked = marked || face->HasCurrentKey() > 0;
    if (!marked)
      continue;
    // One marked face is enough to take the whole feature: with 5 faces of which 1 is marked, all
    // 5 are appended.
    for (VyrQelTopFace* face : own)
      faces.Append(face);
    return;
  }
}

// On a replayed topology: the faces of the domain of a streamed rib feature, preferring the one
// whose domain shares a face with the marked domain; the first with a domain when none does.
void StreamedRibFaces(VyrQelTopManager* manager, VyrQelListOfTopologicalObject& faces)
{
  VyrQelList<VyrQelGeometricFeature> streamed;
  manager->GetStreamedGeometricFeatures(VyrQelShapeFilletRib, streamed);
  VyrQelTopDomain* first = nullptr;
  for (VyrQelGeometricFeature* feature : streamed)
  {
    if (!feature)
      continue;
    VyrRawCollint supports;
    VyrRawCollint second;
    if (FAILED(feature->GetSupports(supports, second, nullptr, 0)) || supports.Size() == 0)
      continue;
    // One support stands for the feature. Its stream number may resolve to nothing or to something
    // other than a domain, and the dimension test is what makes the cast below valid.
    VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(supports[1]));
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Domain)
      continue;
    auto* domain = static_cast<VyrQelTopDomain*>(object);
    // Remembered as the fallback in case the loop ends without finding a domain that has a marked
    // face.
    if (!first)
      first = domain;
    for (VyrQelTopologicalObject* face : domain->GetFaces())
      if (face && face->HasCurrentKey() > 0)
      {
        faces.Append(domain->GetFaces());
        return;
      }
  }
  if (first)
    faces.Append(first->GetFaces());
}
}  // namespace

// Makes one ComputeDomains call per fillet that has usable faces, so the faces of different
// fillets are not mixed in a call. The list of rules plays no part here. An empty chain is tested
// before the other arguments and succeeds, which lets ProcessFilletsForRibs pass on the first
// feature of a type without checking that there is one.
HRESULT VyrQelTopFeatureServices::FilterFilletsForRibs(VyrQelTopManagerAlgorithms* algorithms, VyrQelList<VyrIQelRule>&,
                                                       VyrQelTopFeature* first, VyrQelGeometricFeatureShape shape)
{
  if (!first)
    return S_OK;
  if (!algorithms || (shape != VyrQelShapeTriTangentFillet && shape != VyrQelShapeBiTangentFillet))
    return E_INVALIDARG;
  if (!algorithms->GetTopManager() || !algorithms->GetModifier() || !algorithms->GetFeatureManager())
    return VYR_FAIL("the topology lacks a manager, a modifier or a feature manager");
  static const VyrSwitch ribMeshing("VyrQelFilletRibMeshing");
  const int mode = ribMeshing.IsOn() ? kRibMeshingDomains : kRibDomains;
  for (VyrQelTopFeature* feature = first; feature; feature = feature->GetNext())
  {
    // The two vectors run in parallel: cells[i] and paths[i] belong to the same face. A face
    // lacking either is left out of both, so 3 faces of which one has no support give two vectors
    // of 2 entries.
    std::vector<VyrCell*> cells;
    std::vector<VyrQelPath*> paths;
    for (VyrQelTopFace* face : FacesOf(algorithms, feature))
    {
      VyrFace* cad = face->GetVyrFace();
      VyrQelPath* path = face->GetSupport();
      if (cad && path)
      {
        cells.push_back(cad);
        paths.push_back(path);
      }
    }
    if (!cells.empty())
      algorithms->ComputeDomains(static_cast<int>(cells.size()), cells.data(), paths.data(), mode);
  }
  return S_OK;
}

// Handles the tri-tangent fillets first, then the bi-tangent ones. The results of the two passes
// are not combined into the returned value, which reports the preconditions alone.
HRESULT VyrQelTopFeatureServices::ProcessFilletsForRibs(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopFeatureManager* features = algorithms->GetFeatureManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelRulesSet* set = topology ? topology->GetRulesSet() : nullptr;
  if (!features || !set)
    return VYR_FAIL("the topology lacks a manager, a feature manager, its component or a rule set");
  VyrQelList<VyrIQelRule> rules;
  VyrQelTopRibFilletRules(set, rules);
  FilterFilletsForRibs(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureTypeFilletTriTgt),
                       VyrQelShapeTriTangentFillet);
  FilterFilletsForRibs(algorithms, rules, features->GetFirstFeature(VyrQelTopFeatureTypeFilletBiTgt),
                       VyrQelShapeBiTangentFillet);
  // The same switch selects the domain mode in FilterFilletsForRibs, so the mode used there and
  // the treatment below go together.
  static const VyrSwitch ribMeshing("VyrQelFilletRibMeshing");
  if (ribMeshing.IsOn())
  {
    // Both steps come after the two passes, once the domains of the fillets have been computed.
    algorithms->ActivateUShapeBoundaryEdges();
    algorithms->TriTangentDomainTreatment();
  }
  return S_OK;
}

// Goes from the domain to the faces of a rib fillet, then from those faces back to the active
// domains that hold them. The output is emptied first, so a failure returns an empty list. Success
// can also leave it empty, when no active domain contains the faces found.
HRESULT VyrQelTopFeatureServices::GetFeatureRibDomains(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& ribs)
{
  ribs.RemoveAll();
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrQelTopFeatureManager* features = algorithms ? algorithms->GetFeatureManager() : nullptr;
  if (!domain || domain->IsActive() <= 0 || !features)
    return VYR_FAIL("no active domain, or its topology has no feature manager");

  VyrQelListOfTopologicalObject faces(1);
  {
    // The marks on the faces of the domain are how both helpers recognise a fillet that touches
    // it, so the reservation has to span the search. The part after this block works without
    // marks.
    const VyrQelTopKeyReservation faceKey(manager, VyrQelTopologicalDimension::Face);
    for (VyrQelTopologicalObject* face : domain->GetFaces())
      if (face)
        face->SetCurrentKey();
    // Tri-tangent fillets take precedence: bi-tangent ones are tried when the first type gave no
    // face.
    for (VyrQelTopFeatureType type : {VyrQelTopFeatureTypeFilletTriTgt, VyrQelTopFeatureTypeFilletBiTgt})
    {
      if (faces.Size() > 0)
        break;
      // Streamed features are consulted when the topology has no feature of this type. If the
      // chain exists but none of its features is marked, this type simply adds nothing.
      if (VyrQelTopFeature* first = features->GetFirstFeature(type))
        MarkedFeatureFaces(algorithms, first, faces);
      else
        StreamedRibFaces(manager, faces);
    }
  }
  faces.RemoveDuplicate();
  if (faces.Size() == 0)
    return VYR_FAIL("no rib fillet touches the domain");
  // A domain is appended once for each listed face it holds, so one with 3 of the faces appears
  // three times until the duplicates are removed. The domain passed in is not excluded from the
  // result.
  for (VyrQelTopologicalObject* face : faces)
    for (VyrQelTopDomain* holder = manager->GetFirstDomain(); holder;
         holder = static_cast<VyrQelTopDomain*>(holder->GetNext()))
      if (holder->IsFlagged(kActive) > 0 && holder->GetFaces().Contains(face))
        ribs.Append(holder);
  ribs.RemoveDuplicate();
  return S_OK;
}
