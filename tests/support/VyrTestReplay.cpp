#include "VyrTestReplay.h"

#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <string>

HRESULT VyrTestRunRequest(const std::function<HRESULT()>& request, bool& replayed)
{
  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool wasActive = reference->IsActive();
  reference->SetActive(true);
  reference->StartCapture();
  const HRESULT result = request();
  const std::string& traced = reference->GetCapture();
  replayed = traced.find("Unstream Topology ENDED") != std::string::npos &&
             traced.find("Partially Restore") == std::string::npos;
  reference->WriteToStandardOutput();
  reference->ClearCapture();
  reference->SetActive(wasActive);
  return result;
}
