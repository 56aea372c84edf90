/*
 * The string overload runs the request under capture, and the bool overload calls it and searches
 * the text it brings back.
 */
#include "VyrTestReplay.h"

#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <string>

HRESULT VyrTestRunRequest(const std::function<HRESULT()>& request, std::string& traced)
{
  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool wasActive = reference->IsActive();
  reference->SetActive(true);
  reference->StartCapture();
  const HRESULT result = request();
  traced = reference->GetCapture();
  reference->WriteToStandardOutput();
  reference->ClearCapture();
  reference->SetActive(wasActive);
  return result;
}

HRESULT VyrTestRunRequest(const std::function<HRESULT()>& request, bool& replayed)
{
  std::string traced;
  const HRESULT result = VyrTestRunRequest(request, traced);
  // The end mark alone is not enough: a trace that also holds "Partially Restore" anywhere gives
  // false.
  replayed = traced.find("Unstream Topology ENDED") != std::string::npos &&
             traced.find("Partially Restore") == std::string::npos;
  return result;
}
