#include "VyrQelProgressManager.h"

#include <algorithm>
#include <utility>

namespace
{
struct Progress
{
  bool interruptionRequested = false;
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
    progress.interruptionRequested = true;
  return progress.interruptionRequested ? E_ABORT : S_OK;
}

bool VyrQelProgressManager::GetContinueStatus()
{
  return !State().interruptionRequested;
}

HRESULT VyrQelProgressManager::CheckInterruption()
{
  return State().interruptionRequested ? E_ABORT : S_OK;
}

void VyrQelProgressManager::RequestInterruption()
{
  State().interruptionRequested = true;
}

void VyrQelProgressManager::ResetInterruption()
{
  State().interruptionRequested = false;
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
