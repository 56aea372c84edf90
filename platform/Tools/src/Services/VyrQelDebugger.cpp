#include "VyrQelDebugger.h"

HRESULT VyrQelDebugger::GetOptions(VyrQelDebugOptions& options) const
{
  options = _options;
  return S_OK;
}

HRESULT VyrQelDebugger::SetOptions(const VyrQelDebugOptions& options)
{
  _options = options;
  return S_OK;
}

HRESULT VyrQelDebugger::Poll(VyrQelDebugEvent& record)
{
  record.BoxRequest = _boxRequest;
  record.StopRequest = _stopRequest;
  return S_OK;
}

HRESULT VyrQelDebugger::Notify(const VyrQelDebugEvent& /*record*/)
{
  ++_events;
  return S_OK;
}
