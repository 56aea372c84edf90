// The beam mesher's classes as the host's object model records them: the two rules and the parameter
// access on their late types, and the beam mesher as a kind of the mesher frame.
#include "VyrEQelBeamMeshRule.h"
#include "VyrEQelBeamRulesMesherParameterAccess.h"
#include "VyrEQelBeamTopologyRule.h"
#include "VyrEQelMesherAdaptor.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrQelBeamMesherADP.h"
#include "VyrQelExtIMesherParameterAccess.h"
#include "VyrQelExtIRule.h"
#include "VyrQelGenericMesher.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

TEST(BeamObjectModel, TheRulesTheAccessAndTheMesherAreKindsOfTheirClasses)
{
  const VyrTestRegistration rows[] = {
      VyrTestRegistrationOf<VyrEQelBeamMeshRule, VyrIQelRule, VyrQelExtIRule, VyrIQelRule>(
          {"VyrQelBeamMeshRule"}, VyrCreatorKind::BOA),
      VyrTestRegistrationOf<VyrEQelBeamTopologyRule, VyrIQelRule, VyrQelExtIRule, VyrIQelRule>(
          {"VyrQelBeamTopologyRule"}, VyrCreatorKind::BOA),
      VyrTestRegistrationOf<VyrEQelBeamRulesMesherParameterAccess, VyrIQelMesherParameterAccess,
                            VyrQelExtIMesherParameterAccess, VyrIQelMesherParameterAccess>(
          {"VyrQelBeamRulesMesher", "VyrQelBeamRulesMesher_Memory"}, VyrCreatorKind::BOA),
      VyrTestClassOf<VyrQelBeamMesherADP, VyrQelGenericMesher, VyrEQelMesherAdaptor>(),
  };
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}
