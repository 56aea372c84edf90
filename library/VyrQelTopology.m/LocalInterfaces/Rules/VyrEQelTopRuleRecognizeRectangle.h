// Registers a geometric feature of shape 4 for every four-sided domain (a rectangle) or ring domain
// (an annulus) whose measured width and radius lie within the ranges of every automap rule of the
// rule set, for the mapped meshing of those rules. The fillet rules data manager, working for the
// automap rules, identifies the sides and samples the domain between its two lateral sides. Late
// type "VyrQelTopRuleRecognizeRectangle"; phases 2 and 3; parameters "MaxDistortion" (the corner
// tolerance of the shape test), "MaxWidth" (not read) and "MaxDeviation" (its presence gives the
// features their measured angles).
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrQelListOfTopologicalObject;
class VyrQelRulesSet;
class VyrQelTessCurve;
class VyrQelTopDomain;
class VyrQelTopFilletRulesDataManager;
class VyrQelTopManager;
class VyrQelTopWire;

class VyrEQelTopRuleRecognizeRectangle : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeRectangle)

public:
  VyrEQelTopRuleRecognizeRectangle();
  ~VyrEQelTopRuleRecognizeRectangle() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Orders sides i and j as main sides (A the longer, B the other; E_FAIL when the longer is more
  // than three times the shorter) and builds a curve along each lateral side from A to B; the
  // orientation is -1 when both lateral sides join A and B crosswise. The curves carry one
  // reference for the caller. E_FAIL, with nothing handed over, when a lateral side does not join
  // the two main sides or only one of them joins crosswise.
  HRESULT ComputeMainSideInfosOnRectangle(VyrQelTopWire** sides, int i, int j, VyrQelTopWire*& mainA,
                                          VyrQelTopWire*& mainB, VyrQelTopWire* lateral[2],
                                          VyrQelTessCurve*& firstCurve, VyrQelTessCurve*& secondCurve,
                                          int& orientation);

  // Samples the domain between sides i and j, or failing that between the other two, and gives the
  // width, angle (degrees) and radius ranges. E_FAIL when no pair of sides gives an evaluation.
  HRESULT ComputeRectangleInfoOnOppositeSide(VyrQelTopFilletRulesDataManager* manager, VyrQelTopDomain* domain,
                                             VyrQelTopWire** sides, int i, int j, unsigned char switched,
                                             int& evaluations, double& minWidth, double& maxWidth,
                                             double& minAngle, double& maxAngle, double& minRadius,
                                             double& maxRadius);

  // The feature of the manager's current domain, added to the rule set, when every automap rule
  // encloses the domain's width and radius ranges. E_FAIL when one does not.
  HRESULT CreateRectangleGeometricFeature(VyrQelTopFilletRulesDataManager* manager, int tagCount,
                                          const unsigned* tags, int integerTag, unsigned char switched);

  // The domains that support a fillet feature of the rule set, each once. E_INVALIDARG for a null
  // manager or rule set.
  HRESULT GetFilletFeatureDomains(VyrQelTopManager* manager, VyrQelRulesSet* rules,
                                  VyrQelListOfTopologicalObject& domains);
};
