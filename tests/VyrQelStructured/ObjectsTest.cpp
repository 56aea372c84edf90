// The structured volume and face specifications are made by their late types.
#include "VyrEQelMapped3DStSpec.h"
#include "VyrEQelMidpoint3DStSpec.h"
#include "VyrEQelStMidpoint2DSpec.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelStStructuredGrid2D.h"
#include "VyrQelStStructuredGrid3D.h"
#include "VyrQelStructuredInterpolation.h"

#include <gtest/gtest.h>

// Builds an object from each late type name in turn and requires it to hand out the specification
// interface when queried.
TEST(StructuredObjects, TheSpecificationsAreMadeByTheirLateTypes)
{
  for (const char* lateType : {"VyrQelMapped3DSpecObj", "VyrQelMidpoint3DSpecObj", "VyrQelStudioMidpoint2DSpecObj"})
  {
    SCOPED_TRACE(lateType);
    auto* host = new VyrObject(lateType);
    void* found = nullptr;
    EXPECT_EQ(host->QueryInterface(IID_VyrIQelStSpec, &found), S_OK);
    // Fatal, unlike the check before it, because the next statement calls through this pointer.
    ASSERT_NE(found, nullptr);
    // By COM rules a successful query adds its own reference, released apart from the one held
    // through host.
    static_cast<VyrIQelStSpec*>(found)->Release();
    host->Release();
  }
}
