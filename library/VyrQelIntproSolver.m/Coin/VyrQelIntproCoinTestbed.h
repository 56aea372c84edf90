// The parts of the solver's self-test, as the module runs them.
#pragma once

#include "VyrResult.h"

class CbcModel;

namespace VyrQelIntproCoinTestbed
{
HRESULT IntproFromFile();
HRESULT TestSampleExmip1();
HRESULT TestSampleMain();
HRESULT TestSampleTutorial();
HRESULT ValidateResultsExmip1(CbcModel& model);
}  // namespace VyrQelIntproCoinTestbed
