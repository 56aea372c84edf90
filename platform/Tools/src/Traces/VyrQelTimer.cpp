/*
 * Returns milliseconds: a steady clock for kind 1, whose differences alone have meaning, and the
 * processor time used by the process otherwise.
 */
#include "VyrQelTimer.h"

#include <chrono>
#include <ctime>

double VyrQelTimer(int kind)
{
  if (kind == 1)
  {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
  }
  timespec processTime{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processTime);
  return static_cast<double>(processTime.tv_sec) * 1000.0 + static_cast<double>(processTime.tv_nsec) / 1.0e6;
}
