// The front mesher's specification as the host's object model records it: the late types it extends,
// its dictionary entry and the classes its objects are kinds of.
#include "VyrEQelFrontStSpec.h"
#include "VyrIQelStSpec.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

TEST(FrontObjectModel, TheSpecIsMadeOnEachMethodsLateTypesAsAKindOfTheSpecInterface)
{
  // A kind of the spec interface, not of the spec base its code derives from.
  const VyrTestRegistration row = VyrTestRegistrationOf<VyrEQelFrontStSpec, VyrIQelStSpec, VyrIQelStSpec>(
      {"VyrQelStudioFrontQuadSpec", "VyrQelStudioFrontTriaSpec", "VyrQelStudioFrontQuadOnlySpec",
       "VyrQelStudioFrontQuadSpecObj", "VyrQelStudioFrontQuadNewSpec", "VyrQelStudioFrontQuadNewSpecObj",
       "VyrQelStudioFrontTriaSpecObj", "VyrQelStudioFrontQuadOnlySpecObj", "VyrQelStudioFrontQuadSplitSpecObj",
       "VyrQelStudioFrontTriaSpec_Memory", "VyrQelStudioFrontQuadSpec_Memory"},
      VyrCreatorKind::BOA);
  VyrTestExpectRegistration(row);
}
