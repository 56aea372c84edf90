/*
 * Stores debug options, answers polls with the pending requests and counts the events notified and
 * acknowledged. The object deletes itself when its last reference is released.
 */
#include "VyrQelDebugger.h"

std::uint32_t VyrQelDebugger::AddRef() { return ++_references; }

std::uint32_t VyrQelDebugger::Release()
{
  const std::uint32_t left = --_references;
  if (left == 0)
    delete this;
  return left;
}

HRESULT VyrQelDebugger::GetState(VyrQelDebugOptions& options) const
{
  options = _options;
  return S_OK;
}

HRESULT VyrQelDebugger::SetState(const VyrQelDebugOptions& options)
{
  _options = options;
  return S_OK;
}

HRESULT VyrQelDebugger::Poll(VyrQelDebugEvent& record)
{
  // The requests are copied, not cleared, so they are reported again at the next poll.
  record.BoxRequest = _boxRequest;
  record.StopRequest = _stopRequest;
  // Sets or clears one bit and leaves the record's other flags alone; a stop request of 0 clears
  // StopAnswer.
  const auto answer = [&record](std::uint32_t bit, bool on) {
    record.Flags = on ? (record.Flags | bit) : (record.Flags & ~bit);
  };
  answer(SimplifyAnswer, _simplifyRequest);
  answer(StopAnswer, _stopRequest != 0);
  return S_OK;
}

HRESULT VyrQelDebugger::Notify(const VyrQelDebugEvent& /*record*/)
{
  ++_events;
  return S_OK;
}

HRESULT VyrQelDebugger::Acknowledge(const VyrQelDebugEvent& /*record*/)
{
  ++_acknowledgements;
  return S_OK;
}
