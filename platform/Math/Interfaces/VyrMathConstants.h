// Mathematical constants shared by the geometry code.
#pragma once

inline constexpr double VyrPI = 3.14159265358979323846;
inline constexpr double VyrSQRT2 = 1.41421356237309504880;
inline constexpr double VyrRadianToDegree = 180.0 / VyrPI;
inline constexpr double VyrDegreeToRadian = VyrPI / 180.0;
