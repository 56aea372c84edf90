// Every header of the sweep 3D meshing compiles on its own and together with the others.
#include "VyrEQelGenSweepStSpec.h"
#include "VyrEQelPartitionHexRulesMesherAdapter.h"
#include "VyrEQelSweep3DMeshRule.h"
#include "VyrEQelSweep3DQualityRule.h"
#include "VyrEQelSweep3DRulesMesherAdapter.h"
#include "VyrEQelSweep3DRulesMesherParameterAccess.h"
#include "VyrEQelSweep3DStSpec.h"
#include "VyrEQelSweep3DTopologyRule.h"
#include "VyrEQelTetRulesMesherAdapter.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrIQelSweep3DServices.h"
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelSweep3DGuideDistribution.h"
#include "VyrQelSweep3DLUMatrix.h"
#include "VyrQelSweep3DLayerQuality.h"
#include "VyrQelSweep3DLeastSqr.h"
#include "VyrQelSweep3DMesherADP.h"
#include "VyrQelSweep3DNodeStar.h"
#include "VyrQelSweep3DServices.h"
#include "VyrQelSweep3DStarTriangle.h"
#include "VyrQelTopSideSweep3D.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopSweepRegion3D.h"

#include <gtest/gtest.h>

// The check is done by the compiler: a header that fails to parse, or clashes with one before it,
// breaks the build, so the body has nothing left to assert at run time. The gtest include stays
// last so that no sweep header can lean on what gtest pulls in.
TEST(Sweep3DHeaders, Compile) { SUCCEED(); }
