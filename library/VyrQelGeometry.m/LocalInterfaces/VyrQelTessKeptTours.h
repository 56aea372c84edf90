// The contours that a support's boundary tours walked, kept for each set of current faces they were
// walked on. A contour follows the triangles, their rings and which faces are current, and nothing
// else: the sets are all dropped once the support's revision or the rings' count of changes moves,
// and each set is found again by the faces current at the search. A few sets are kept, the one
// used longest ago dropped first.
#pragma once

#include "VyrQelTessContourTours.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VyrQelTessFace;

class VyrQelTessKeptTours
{
public:
  // The tours kept for the faces current now among the `count` faces of a support at `revision`.
  VyrQelTessContourTours& For(VyrQelTessFace* const* faces, int count, std::uint64_t revision);
  // The same, the support's count of current-face changes being `currentChanges`: asked again with
  // the same faces and nothing changed, the set found last is answered without reading the faces.
  VyrQelTessContourTours& For(VyrQelTessFace* const* faces, int count, std::uint64_t revision,
                              std::uint64_t currentChanges);

private:
  static constexpr std::size_t kKeptSets = 64;

  struct Kept
  {
    std::vector<std::uint64_t> current;  // the number of faces, then one bit a face
    VyrQelTessContourTours tours;
  };

  bool _valid = false;
  std::uint64_t _revision = 0;
  std::uint64_t _ringChanges = 0;
  std::vector<std::unique_ptr<Kept>> _kept;  // the one used last at the back
  std::vector<std::uint64_t> _current;
  // What the last answer of the second form was asked with; the set answered last is at the back.
  VyrQelTessFace* const* _lastFaces = nullptr;
  int _lastCount = -1;
  std::uint64_t _lastChanges = 0;
};
