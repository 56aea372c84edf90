/*
 * Writes a range of the stored frames, as symbols, to an open file.
 */
#include "VyrBasicStackTrace.h"

#include <algorithm>
#include <execinfo.h>

void VyrBasicStackTrace::Print(std::FILE* file, int first, int maximum) const
{
  if (!file || first < 0 || maximum <= 0 || first >= GetNumberOfFrames())
    return;
  const int count = std::min(maximum, GetNumberOfFrames() - first);
  // The symbols go straight to the descriptor, past the buffer of `file`; text buffered earlier
  // must leave first to keep its place.
  std::fflush(file);
  backtrace_symbols_fd(const_cast<void* const*>(_frames.data() + first), count, fileno(file));
}
