#include "VyrResult.h"

#include "VyrDevLog.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

HRESULT VyrNotYet(const char* what, const char* file, int line)
{
  // Written once for each place, so that a loop through unfinished code does not flood the log.
  static std::mutex guard;
  static std::set<std::pair<std::string, int>> reported;
  const std::lock_guard lock(guard);
  const bool first = reported.emplace(std::string(file ? file : ""), line).second;
  if (first && VyrDevLog::IsOn())
    VyrDevLog::Write(std::string("Not yet: ") + (what ? what : "") + " (" + (file ? file : "") + ":" +
                     std::to_string(line) + ")");
  return E_NOTIMPL;
}

HRESULT VyrFail(const char* why, const char* file, int line)
{
  if (VyrDevLog::IsOn())
    VyrDevLog::Write(std::string("Failed: ") + (why ? why : "") + " (" + (file ? file : "") + ":" +
                     std::to_string(line) + ")");
  return E_FAIL;
}
