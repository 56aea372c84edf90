// Angle constants shared by the thin-area and simplification code: dot-product thresholds of plus
// and minus cos 45 degrees, and an angle step of pi / 16. Set before the first call into the library
// and never changed.
#pragma once

#include <numbers>

inline constexpr double kVyrQelMinusCos45 = -0.70710678118654757;  // -cos(pi / 4)
inline constexpr double kVyrQelCos45 = 0.70710678118654757;  // cos(pi / 4)
inline constexpr double kVyrQelCos45Threshold = kVyrQelCos45;  // the same value, for the side tests
inline constexpr double kVyrQelPiBy16 = std::numbers::pi * 0.0625;
