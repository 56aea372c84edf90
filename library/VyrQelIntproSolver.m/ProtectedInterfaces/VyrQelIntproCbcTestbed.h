// Checks that the mixed-integer solver inside the library works: solves three small sample models
// whose answers are known and one model read from a file, prints what it finds on the standard
// output and answers with a result code. Nothing in the library calls it; it is there for the host.
#pragma once

#include "VyrResult.h"

class CbcModel;

class VyrQelIntproCbcTestbed
{
public:
  VyrQelIntproCbcTestbed() = default;

  // The four tests in turn; E_FAIL at the first that fails.
  HRESULT SanityTests();
  HRESULT IntproFromFile();

private:
  HRESULT TestSampleExmip1();
  HRESULT TestSampleMain();
  HRESULT TestSampleTutorial();
  HRESULT ValidateResultsExmip1(CbcModel& model);
};
