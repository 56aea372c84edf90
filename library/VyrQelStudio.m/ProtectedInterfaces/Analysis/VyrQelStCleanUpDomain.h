// One patch of faces found by the topological clean-up: its faces, its one closed contour and the
// corners on it, and its kind (0 irregular, 1 four corners, 2 four corners with equal opposite
// sides). Whoever holds the record frees it.
#pragma once

#include <cstdint>
#include <memory>

class VyrQelStListOfObjects;

struct VyrQelStCleanUpDomain
{
  static constexpr int kMaxCorners = 10;

  VyrQelStCleanUpDomain();
  ~VyrQelStCleanUpDomain();
  VyrQelStCleanUpDomain(const VyrQelStCleanUpDomain&) = delete;
  VyrQelStCleanUpDomain& operator=(const VyrQelStCleanUpDomain&) = delete;

  std::unique_ptr<VyrQelStListOfObjects> _Faces;
  std::unique_ptr<VyrQelStListOfObjects> _Contour;  // contour nodes in contour order
  std::int32_t _NbCorners = 0;
  std::int32_t _CornerPositions[kMaxCorners] = {};
  double _CornerAngles[kMaxCorners] = {};  // degrees
  std::int32_t _Kind = 0;
};
