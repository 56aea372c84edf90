// Registers a geometric feature of shape 5 (a flange) with the width range 0 to 20 for every active
// domain that is a flat strip along a free border of a sheet, joined to the rest of the part along
// one side, for the flange meshing rules. Late types "VyrQelTopRuleRecognizeFlanges" and
// "VyrQelTopRuleRecognizeFlanges_Default"; phases 2 and 3; no parameter. It works on the topology
// alone, and its features are not recorded in the topology stream.
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrQelListOfTopologicalObject;
class VyrQelRulesSet;
class VyrQelTopDomain;
class VyrQelTopManagerAlgorithms;

class VyrEQelTopRuleRecognizeFlange : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeFlange)

public:
  VyrEQelTopRuleRecognizeFlange();
  ~VyrEQelTopRuleRecognizeFlange() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Walks the domains and registers the flanges; count receives how many. E_INVALIDARG for a null
  // rule set or algorithms or a shape other than 5; E_FAIL without topology manager or global
  // specifications.
  HRESULT RecognizeFlanges(VyrQelRulesSet* rules, VyrQelTopManagerAlgorithms* algorithms, int shape, int& count);
  // The border test: one active contour whose free edges form one run, with shared edges too.
  // E_INVALIDARG for a null or inactive domain; S_OK otherwise, the answer in candidate.
  HRESULT IsFlangeCandidate(VyrQelTopDomain* domain, unsigned char& candidate);
  // The surface test: 0 with flange set for a flange, 1 for a domain that is not one, or a failure.
  HRESULT IsFlangeShape(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopDomain* domain, unsigned char& flange);
  // Orders the domains by how far their count of right-angle corners (measured at distance from
  // each corner) is from 4, dropping those without exactly one active contour. S_FALSE when empty.
  HRESULT SortFlangeDomains(VyrQelListOfTopologicalObject& domains, double distance);
  // A new flange feature on the domain of this stream number, added to the rule set.
  HRESULT CreateFlangeGeometricFeature(VyrQelRulesSet* rules, unsigned tag, double minWidth, double maxWidth);
};
