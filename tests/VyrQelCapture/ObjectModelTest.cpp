// The capture specifications as the host's object model records them: the late types each one
// extends, their dictionary entries and the classes their objects are kinds of.
#include "VyrEQelStCaptureSpec.h"
#include "VyrEQelStFaceCaptureSpec.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStCaptures.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

TEST(CaptureObjectModel, EachSpecIsMadeOnItsLateTypesAsAKindOfItsClasses)
{
  const VyrTestRegistration rows[] = {
      VyrTestRegistrationOf<VyrEQelStCaptureSpec, VyrIQelStSpec, VyrQelExtIStSpec, VyrIQelStSpec>(
          {"VyrQelStudioCaptureSpec", "VyrQelStudioCaptureSpecObj", "VyrQelStudioCaptureSpec_Memory"},
          VyrCreatorKind::BOA),
      // A kind of the spec interface alone, not of the spec base its code derives from.
      VyrTestRegistrationOf<VyrEQelStFaceCaptureSpec, VyrIQelStSpec, VyrIQelStSpec>(
          {"VyrQelStudioFaceCaptureSpec"}, VyrCreatorKind::BOA),
      VyrTestClassOf<VyrQelStCaptures>(),
  };
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);
}
