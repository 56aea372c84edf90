#include "VyrQelIntproCbcTestbed.h"

#include <CbcModel.hpp>

HRESULT VyrQelIntproCbcTestbed::SanityTests()
{
  return VYR_NOT_YET("partition hex: solver self-test");
}

HRESULT VyrQelIntproCbcTestbed::IntproFromFile()
{
  return VYR_NOT_YET("partition hex: solver self-test");
}

HRESULT VyrQelIntproCbcTestbed::TestSampleExmip1()
{
  return VYR_NOT_YET("partition hex: solver self-test");
}

HRESULT VyrQelIntproCbcTestbed::TestSampleMain()
{
  return VYR_NOT_YET("partition hex: solver self-test");
}

HRESULT VyrQelIntproCbcTestbed::TestSampleTutorial()
{
  return VYR_NOT_YET("partition hex: solver self-test");
}

HRESULT VyrQelIntproCbcTestbed::ValidateResultsExmip1(CbcModel&)
{
  return VYR_NOT_YET("partition hex: solver self-test");
}
