/*
 * Runs the solver's self-tests by forwarding each one to the table of functions that the loadable
 * module hands out. Each forwarding method fetches that table through Coin() and answers E_FAIL
 * when there is none; otherwise the module's own result code goes back unchanged.
 */
#include "VyrQelIntproCbcTestbed.h"

#include "VyrQelIntproCoinModule.h"

#include <string>

namespace
{
// The module that runs the samples, or null after saying why it is missing.
const VyrQelIntproCoinEntries* Coin()
{
  const VyrQelIntproCoinEntries* coin = VyrQelIntproCoin();
  // The load is tried once per process, so a null table stays null and every later test reports it
  // again.
  if (!coin)
  {
    const std::string why =
        "the integer program solver could not be loaded from " + std::string(VyrQelIntproCoinPath());
    // The result is dropped here because callers turn the null table into E_FAIL themselves.
    VYR_FAIL(why.c_str());
  }
  return coin;
}
}  // namespace

HRESULT VyrQelIntproCbcTestbed::SanityTests()
{
  // FAILED is true only for negative codes, so a test answering S_FALSE would count as passed.
  if (FAILED(TestSampleMain()))
    return VYR_FAIL("the main sample failed");
  if (FAILED(TestSampleTutorial()))
    return VYR_FAIL("the tutorial sample failed");
  if (FAILED(TestSampleExmip1()))
    return VYR_FAIL("the exmip1 sample failed");
  if (FAILED(IntproFromFile()))
    return VYR_FAIL("the problem read from a file failed");
  return S_OK;
}

HRESULT VyrQelIntproCbcTestbed::IntproFromFile()
{
  const VyrQelIntproCoinEntries* coin = Coin();
  return coin ? coin->IntproFromFile() : E_FAIL;
}

HRESULT VyrQelIntproCbcTestbed::TestSampleExmip1()
{
  const VyrQelIntproCoinEntries* coin = Coin();
  return coin ? coin->TestSampleExmip1() : E_FAIL;
}

HRESULT VyrQelIntproCbcTestbed::TestSampleMain()
{
  const VyrQelIntproCoinEntries* coin = Coin();
  return coin ? coin->TestSampleMain() : E_FAIL;
}

HRESULT VyrQelIntproCbcTestbed::TestSampleTutorial()
{
  const VyrQelIntproCoinEntries* coin = Coin();
  return coin ? coin->TestSampleTutorial() : E_FAIL;
}

// CbcModel is only forward-declared here, so the model can be passed on by reference but not
// examined.
HRESULT VyrQelIntproCbcTestbed::ValidateResultsExmip1(CbcModel& model)
{
  const VyrQelIntproCoinEntries* coin = Coin();
  return coin ? coin->ValidateResultsExmip1(model) : E_FAIL;
}
