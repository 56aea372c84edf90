// Timers of the tools library, in milliseconds: processor time of the process (kind 0) and elapsed
// wall-clock time (kind 1), each since an arbitrary origin. A duration is the difference of two
// readings.
#pragma once

double VyrQelTimer(int kind = 0);
