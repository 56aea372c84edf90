// The contours that the boundary tour walks, kept with the boxes of their runs of sides.
#include "VyrQelTessContourTours.h"

#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"

#include <algorithm>
#include <cmath>

namespace
{
// How far a computed squared distance from a side may fall below the true one, relative to the
// square of the farthest corner of a run's box: far above the rounding of the side's distance.
constexpr double kRunMargin = 1e-9;

// Multiplying the address by 4 frees the two low bits for the side number 1 to 3: address 0x1000
// with side 2 gives 0x4002.
std::uintptr_t KeyOf(const VyrQelTessContourTours::Side& side)
{
  return reinterpret_cast<std::uintptr_t>(side.first) * 4 + static_cast<std::uintptr_t>(side.second & 3);
}
}  // namespace

// Gives the closed tour through a side and the side's place in it, walking it with next only the
// first time. Null, with place -1, means that the side is invalid or that no closed tour was found
// from it.
const VyrQelTessContourTours::Tour* VyrQelTessContourTours::TourOf(const Side& from, int limit, const NextSide& next,
                                                                   int& place)
{
  place = -1;
  if (!from.first || from.second < 1 || from.second > 3)
    return nullptr;
  if (const auto known = _places.find(KeyOf(from)); known != _places.end())
  {
    // A negative index records an earlier failed walk from this side, which is not repeated.
    if (known->second.first < 0)
      return nullptr;
    place = known->second.second;
    return _tours[static_cast<std::size_t>(known->second.first)].get();
  }

  auto tour = std::make_unique<Tour>();
  tour->sides.push_back(from);
  for (Side current = from;;)
  {
    Side following{nullptr, 0};
    following.first = next(current.first, current.second, following.second);
    if (following == from)
      break;
    // The walk fails when there is no next side, when it stands still, when it grows past the
    // limit, or when it meets a side already recorded. Only the starting side is marked as failed;
    // the others may still be tried as starts.
    if (!following.first || following == current || static_cast<int>(tour->sides.size()) > limit ||
        _places.count(KeyOf(following)) != 0)
    {
      _places[KeyOf(from)] = {-1, -1};
      return nullptr;
    }
    tour->sides.push_back(following);
    current = following;
  }

  for (std::size_t first = 0; first < tour->sides.size(); first += kTourRun)
  {
    std::array<double, 6> run{};
    bool any = false;
    for (std::size_t i = first; i < std::min(first + kTourRun, tour->sides.size()); ++i)
    {
      const auto& [triangle, number] = tour->sides[i];
      // Side numbers count from 1: side 1 joins corners 0 and 1, side 3 joins corners 2 and 0.
      for (const int corner : {(number + 2) % 3, number % 3})
      {
        const VyrQelTessNode* node = triangle->nodes[corner];
        if (!node)
          continue;
        for (int k = 0; k < 3; ++k)
        {
          const double x = node->xyz[k];
          run[static_cast<std::size_t>(k)] = any ? std::min(run[static_cast<std::size_t>(k)], x) : x;
          run[static_cast<std::size_t>(k) + 3] = any ? std::max(run[static_cast<std::size_t>(k) + 3], x) : x;
        }
        any = true;
      }
    }
    // A run without a corner is never passed over.
    if (!any)
      run = {-INFINITY, -INFINITY, -INFINITY, INFINITY, INFINITY, INFINITY};
    tour->runs.push_back(run);
  }

  // Sides are recorded only once the tour is complete, and each with its own place, so a later
  // call from any of them finds this tour.
  const int index = static_cast<int>(_tours.size());
  for (std::size_t i = 0; i < tour->sides.size(); ++i)
    _places[KeyOf(tour->sides[i])] = {index, static_cast<int>(i)};
  _tours.push_back(std::move(tour));
  place = 0;
  return _tours.back().get();
}

// May answer false for a run that is farther, but must not answer true for one within the bound,
// as the caller may then pass it over. The bound is a squared distance; values that are not finite
// give false.
bool VyrQelTessContourTours::RunIsFarther(const std::array<double, 6>& run, const double p[3], double bound)
{
  double nearest = 0.0;
  double farthest = 0.0;
  for (int k = 0; k < 3; ++k)
  {
    const double low = run[static_cast<std::size_t>(k)];
    const double high = run[static_cast<std::size_t>(k) + 3];
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(p[k]))
      return false;
    // The gap is zero within the box's range, so the summed squares never exceed the squared
    // distance to a side inside the box. For a range of 0 to 1 and a point at 3, the gap is 2 and
    // the reach is 3.
    const double gap = p[k] < low ? low - p[k] : (p[k] > high ? p[k] - high : 0.0);
    const double reach = std::max(std::fabs(p[k] - low), std::fabs(p[k] - high));
    nearest += gap * gap;
    farthest += reach * reach;
  }
  return nearest - kRunMargin * (1.0 + farthest) > bound;
}
