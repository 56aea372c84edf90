// Every header of the capture module compiles, alone and together with the others.
#include "VyrEQelStCaptureSpec.h"
#include "VyrQelCaptureData.h"
#include "VyrQelCaptureEdge.h"
#include "VyrQelCaptureMeshTools.h"
#include "VyrQelCaptureNode.h"
#include "VyrQelCapturePartition.h"
#include "VyrQelCaptureResult.h"
#include "VyrQelMeshCaptureServices.h"
#include "VyrQelStCaptureSpecMode.h"
#include "VyrQelStCaptureSpecParms.h"
#include "VyrQelStCaptures.h"

#include <gtest/gtest.h>

TEST(CaptureHeaders, Compile)
{
  SUCCEED();
}
