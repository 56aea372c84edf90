#include "VyrQelProgressManager.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace
{
// Set from anywhere, a signal handler or another thread of the host included: a lock-free atomic,
// constant-initialised, so that requesting an interruption needs no guard of a local static.
std::atomic<bool> gInterruptionRequested{false};

struct Progress
{
  int percent = 0;
  VyrUnicodeString message;
  VyrQelProgressManager::Listener listener;
};

Progress& State()
{
  static Progress progress;
  return progress;
}
}  // namespace

HRESULT VyrQelProgressManager::UpdateProgressBar(VyrBaseUnknown* object, const VyrUnicodeString& message, int percent,
                                                 int show)
{
  Progress& progress = State();
  progress.percent = std::clamp(percent, 0, 100);
  progress.message = message;
  if (show && progress.listener && !progress.listener(object, message, progress.percent))
    gInterruptionRequested = true;
  return gInterruptionRequested ? E_ABORT : S_OK;
}

bool VyrQelProgressManager::GetContinueStatus()
{
  return !gInterruptionRequested;
}

HRESULT VyrQelProgressManager::CheckInterruption()
{
  return gInterruptionRequested ? E_ABORT : S_OK;
}

void VyrQelProgressManager::RequestInterruption()
{
  gInterruptionRequested = true;
}

void VyrQelProgressManager::ResetInterruption()
{
  gInterruptionRequested = false;
}

int VyrQelProgressManager::GetLastPercent()
{
  return State().percent;
}

const VyrUnicodeString& VyrQelProgressManager::GetLastMessage()
{
  return State().message;
}

void VyrQelProgressManager::SetListener(Listener listener)
{
  State().listener = std::move(listener);
}
