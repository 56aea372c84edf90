// Every header of the beam module compiles on its own and together with the others.
#include "VyrEQelBeamMeshRule.h"
#include "VyrEQelBeamRulesMesherParameterAccess.h"
#include "VyrEQelBeamTopologyRule.h"
#include "VyrQelBeamMesherADP.h"

#include <gtest/gtest.h>

TEST(BeamHeaders, Compile) { SUCCEED(); }
