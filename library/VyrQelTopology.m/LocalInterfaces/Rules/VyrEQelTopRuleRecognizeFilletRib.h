// Registers geometric features of shape 15 (fillet rib) for the domains of rib fillets, the fillets
// between the faces of a rib, for the rib-fillet meshing rules. Late type
// "VyrQelTopRuleRecognizeFilletRib"; phases 2 and 3; no parameter. The fillet-rib rule manager
// recognises each domain's shape and builds its features; this rule chooses the domains, runs the
// manager's steps in order, and counts and reports what was made.
//
// A domain is taken when it is active and unlocked, holds no isolated vertex, is under no fillet
// mesh specification, has no feature in the rule set yet, has one or two active contours, and its
// first active face belongs to a rib fillet (or the domain carries a streamed fillet-rib feature).
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrQelTopRuleFrame.h"

class VyrQelTopDomain;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;

class VyrEQelTopRuleRecognizeFilletRib : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeFilletRib)

public:
  // The face types of the map.
  enum FaceType : int {
    TriTangentRibFace = 13,
    BiTangentRibFace = 14,
    StreamedRibFace = 15,  // a face of a domain that already carries a streamed fillet-rib feature
  };

  VyrEQelTopRuleRecognizeFilletRib();
  ~VyrEQelTopRuleRecognizeFilletRib() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Rebuilds the face-type map from the rib fillet features, or, when there are none, from the
  // streamed fillet-rib features. E_INVALIDARG for a missing argument, E_FAIL without feature manager.
  HRESULT InitializeFacesType(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopManager* manager);
  // Whether the domain's first active face is typed, or the domain has no active face.
  bool IsTypedDomain(const VyrQelTopDomain* domain) const;

private:
  VyrQelMapPtrToInt _FacesType;
};
