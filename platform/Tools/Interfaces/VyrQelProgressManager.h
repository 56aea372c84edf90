// Progress and interruption of long meshing requests: one object for both.
//
// The meshing code reports its progress (`UpdateProgressBar`) and polls whether it may go on
// (`GetContinueStatus`) in its long loops; a host shows the progress through a listener and asks for
// an interruption (`RequestInterruption`), which every later poll sees until the host resets it. An
// interrupted request ends with E_ABORT.
#pragma once

#include "VyrResult.h"
#include "VyrUnicodeString.h"

#include <functional>

class VyrBaseUnknown;

class VyrQelProgressManager
{
public:
  // Called with (object, message, percent) on each update; returns false to ask for interruption.
  using Listener = std::function<bool(VyrBaseUnknown*, const VyrUnicodeString&, int)>;

  // Reports the progress of the work on an object, in percent (clamped to 0..100). `show` 0 records
  // the progress without showing it. S_OK to go on; E_ABORT when an interruption is requested.
  static HRESULT UpdateProgressBar(VyrBaseUnknown* object, const VyrUnicodeString& message, int percent,
                                   int show);
  // True while the work may go on: no interruption is requested.
  static bool GetContinueStatus();
  // E_ABORT when an interruption is requested, else S_OK: the form the loops return.
  static HRESULT CheckInterruption();

  // Safe to call from a signal handler or from another thread.
  static void RequestInterruption();
  static void ResetInterruption();
  static int GetLastPercent();
  static const VyrUnicodeString& GetLastMessage();
  // The host's listener (none by default).
  static void SetListener(Listener listener);
};
