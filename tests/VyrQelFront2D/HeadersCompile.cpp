// Every header of the advancing-front module compiles on its own and together with the others.
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DCandidate.h"
#include "VyrQelF2DCandidateList.h"
#include "VyrQelF2DCircularHole.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHole.h"
#include "VyrQelF2DHolesMeshFlowOptimizer.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DMesher.h"
#include "VyrQelF2DOblongHole.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"
#include "VyrQelF2DTriangle.h"
#include "VyrQelFrontMeshParameters.h"

#include <gtest/gtest.h>

TEST(Front2DHeaders, Compile) { SUCCEED(); }
