// The time that a trace line gives, read beside the time the traced call took by the same timer:
// the channel is switched on and captured while the call runs, and left as it was found.
#pragma once

#include <functional>
#include <string>

class VyrTrace;

// Runs `call` with `channel` captured and expects the number that follows `marker` in the first line
// beginning with `line` to be the difference of two readings of the timer of kind `kind`, as the
// timer gives it (no change of unit): at most the time the call took, and more than a hundredth of
// it.
void VyrTestExpectTimeInTimerUnit(VyrTrace* channel, int kind, const std::string& line, const std::string& marker,
                                  const std::function<void()>& call);
