// The contours of a support's current faces as the boundary tour meets them, kept so that a tour
// need not walk the contour again: for each contour, its free sides in the order the tour takes
// them and the boxes of runs of kTourRun sides, so that a tour passes over a run that cannot hold a
// side near enough. A contour holds only while the triangles, their rings and the current faces it
// was walked on stay as they were: whoever keeps one answers for that.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct VyrQelTessTriangle;

class VyrQelTessContourTours
{
public:
  static constexpr int kTourRun = 16;
  using Side = std::pair<VyrQelTessTriangle*, int>;  // a triangle and its side number, 1 to 3
  struct Tour
  {
    std::vector<Side> sides;
    std::vector<std::array<double, 6>> runs;  // low then high
  };
  // The side after a side on the tour, null when the tour cannot go on.
  using NextSide = std::function<VyrQelTessTriangle*(VyrQelTessTriangle*, int, int&)>;

  // The contour through the side and the side's place on it, when the tour from the side comes back
  // to it within `limit` steps; null (and place -1) when it ends or loops elsewhere.
  const Tour* TourOf(const Side& from, int limit, const NextSide& next, int& place);

  // Whether no side of the run can be nearer to p than `bound` (a squared distance).
  static bool RunIsFarther(const std::array<double, 6>& run, const double p[3], double bound);

private:
  std::vector<std::unique_ptr<Tour>> _tours;
  std::unordered_map<std::uintptr_t, std::pair<int, int>> _places;  // a side to its tour and place, or -1
};
