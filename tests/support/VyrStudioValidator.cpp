/*
 * Turns the list of studio faults into a gtest result; the interface overload obtains the
 * implementation and passes it to the other overload.
 */
#include "VyrStudioValidator.h"

#include "VyrIQelStudio.h"
#include "VyrQelStudioBase.h"
#include "VyrTestFaults.h"
#include "VyrTestStudio.h"

::testing::AssertionResult StudioIsSound(VyrQelStudioBase& studio)
{
  return VyrTestSoundUnless("studio", VyrValidateStudio(studio));
}

::testing::AssertionResult StudioIsSound(VyrIQelStudio& studio)
{
  VyrQelStudioBase* implementation = studio.GetImplementation();  // with a reference
  if (!implementation)
    return ::testing::AssertionFailure() << "the studio has no implementation";
  ::testing::AssertionResult result = StudioIsSound(*implementation);
  // Given back only after the check, which still reads the object.
  implementation->Release();
  return result;
}
