#include "VyrStackTrace.h"

#include <execinfo.h>

namespace
{
constexpr int kMostFrames = 128;
}

VyrStackTrace::VyrStackTrace()
{
  _frames.resize(kMostFrames);
  const int count = backtrace(_frames.data(), kMostFrames);
  _frames.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

