// The developer log: where failures and unfinished code paths are written for developers.
//
// It is off until the host opens a file for it (`OpenFile`) or the environment variable
// "VyrQelDevLog" names one, read when the log is first used. When off, `Write` costs one test.
#pragma once

#include "VyrResult.h"

#include <string_view>

class VyrDevLog
{
public:
  static bool IsOn();
  // Appends one line (a line break is added).
  static void Write(std::string_view line);

  // Opens (appends to) a file for the log; E_FAIL when it cannot be opened (the log stays as it
  // was).
  static HRESULT OpenFile(const char* path);
  // Turns the log off and closes its file.
  static void Close();
};
