#include "VyrResult.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

HRESULT VyrNotYet(const char* what, const char* file, int line)
{
  // Reported once for each place; the developer log proper belongs to the trace services, and
  // until the host turns a channel on nothing is printed.
  static std::mutex guard;
  static std::set<std::pair<std::string, int>> reported;
  const std::lock_guard lock(guard);
  reported.emplace(std::string(file) + ": " + what, line);
  return E_NOTIMPL;
}
