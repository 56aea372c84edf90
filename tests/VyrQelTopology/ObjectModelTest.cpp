// The topology's rules and local specifications as the host's object model records them: the late
// types each one extends, its dictionary entry and the classes its objects are kinds of.
#include "VyrEQelTopRuleRecognize3DHole.h"
#include "VyrEQelTopRuleRecognizeBead.h"
#include "VyrEQelTopRuleRecognizeDart.h"
#include "VyrEQelTopRuleRecognizeDisc.h"
#include "VyrEQelTopRuleRecognizeFillet.h"
#include "VyrEQelTopRuleRecognizeFilletRib.h"
#include "VyrEQelTopRuleRecognizeFlange.h"
#include "VyrEQelTopRuleRecognizeFlangeHole.h"
#include "VyrEQelTopRuleRecognizeHole.h"
#include "VyrEQelTopRuleRecognizeOblongHole.h"
#include "VyrEQelTopRuleRecognizeRectangle.h"
#include "VyrEQelTopRuleRemoveFillet.h"
#include "VyrEQelTopRuleSuppress3DHole.h"
#include "VyrEQelTopRuleSuppressFlange.h"
#include "VyrEQelTopRuleSuppressFlangeHole.h"
#include "VyrEQelTopRuleSuppressHole.h"
#include "VyrEQelTopRuleSuppressLogo.h"
#include "VyrEQelTopRuleSuppressOblongHole.h"
#include "VyrEQelTopSuppressBeadRule.h"
#include "VyrEQelTopologySpecCaptureFaces.h"
#include "VyrEQelTopologySpecCollapseEdge.h"
#include "VyrEQelTopologySpecConstrainEdge.h"
#include "VyrEQelTopologySpecConstrainVertex.h"
#include "VyrEQelTopologySpecCreateFlange.h"
#include "VyrEQelTopologySpecCutEdge.h"
#include "VyrEQelTopologySpecFillet.h"
#include "VyrEQelTopologySpecGrouping.h"
#include "VyrEQelTopologySpecMergeEdges.h"
#include "VyrEQelTopologySpecMoveVertex.h"
#include "VyrEQelTopologySpecPreserveGeometries.h"
#include "VyrEQelTopologySpecProjectCurve.h"
#include "VyrEQelTopologySpecProjectPoint.h"
#include "VyrEQelTopologySpecSplitDomain.h"
#include "VyrEQelTopologySpecSuppressHole.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelExtITopologySpecification.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

namespace
{
constexpr VyrCreatorKind kBOA = VyrCreatorKind::BOA;
}  // namespace

TEST(TopologyObjectModel, EveryRuleIsMadeOnItsLateTypesAsAKindOfTheRuleInterface)
{
  // Whatever rule base their code shares, the rules' meta-objects rest on the rule interface.
  const VyrTestRegistration rows[] = {
      VyrTestRegistrationOf<VyrEQelTopRuleRecognize3DHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognize3DHole", "VyrQelTopRuleRecognize3DHole_Volatile"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeBead, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeBead", "VyrQelTopRuleRecognizeBead_Default"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeDart, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeDart"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeDisc, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeDisc"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeFillet, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeFillet"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeFilletRib, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeFilletRib"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeFlange, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeFlanges", "VyrQelTopRuleRecognizeFlanges_Default"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeFlangeHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeFlangeHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeOblongHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeOblongHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRecognizeRectangle, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleRecognizeRectangle"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleRemoveFillet, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopSuppressFilletRule"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleSuppress3DHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleSuppress3DHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleSuppressFlange, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleSuppressFlanges"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleSuppressFlangeHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleSuppressFlangeHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleSuppressHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleSuppressHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleSuppressLogo, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleSuppressLogo"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopRuleSuppressOblongHole, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopRuleSuppressOblongHole"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopSuppressBeadRule, VyrIQelRule, VyrIQelRule>(
          {"VyrQelTopSuppressBeadRule"}, kBOA),
  };
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}

TEST(TopologyObjectModel, EveryLocalSpecificationIsMadeOnItsLateTypesAsAKindOfTheSpecificationBase)
{
  const VyrTestRegistration rows[] = {
      VyrTestRegistrationOf<VyrEQelTopologySpecCaptureFaces, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelStudioFaceCaptureSpec", "VyrQelStudioFaceCaptureSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecCollapseEdge, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelCollapseEdgeLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecConstrainEdge, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelConstrainEdgeLocalSpec", "VyrQelUnconstrainEdgeLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecConstrainVertex, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelConstrainVertexLocalSpec", "VyrQelUnconstrainVertexLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecCreateFlange, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelFlangeLocalSpec", "VyrQelFlangeLocalSpecObj", "VyrQelFlangeLocalSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecCutEdge, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelCutEdgeLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecFillet, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelStudioFilletSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecGrouping, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelGroupingLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecMergeEdges, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelMergeEdgeLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecMoveVertex, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelMoveVertexLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecPreserveGeometries, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelPreserveGeometries", "VyrQelPreserveGeometries_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecProjectCurve, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelExternalCurveLocalSpec", "VyrQelExternalCurveLocalSpec_Memory",
           "VyrQelExternalCurveWeldLocalSpec"},
          kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecProjectPoint, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelExternalPointLocalSpec", "VyrQelExternalPointLocalSpec_Memory"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecSplitDomain, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelSplitDomainLocalSpec"}, kBOA),
      VyrTestRegistrationOf<VyrEQelTopologySpecSuppressHole, VyrIQelTopologySpecification,
                            VyrQelExtITopologySpecification, VyrIQelTopologySpecification>(
          {"VyrQelConstrainHoleLocalSpec", "VyrQelUnconstrainHoleLocalSpec"}, kBOA),
  };
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}
