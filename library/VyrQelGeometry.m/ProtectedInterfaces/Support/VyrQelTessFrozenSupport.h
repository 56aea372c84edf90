// A promise, for as long as it lives, that the triangles of one support neither move nor change. The
// full location searches on that support then take their candidates from a grid of each face's
// triangles, built at the face's first full search, instead of trying every triangle of the face:
// the same triangles are tried in the same order, less the ones that could not come near, so the
// answers are the same. Scopes nest; each belongs to the thread that made it and must end there.
// A scope may also promise the triangles alone, while the current faces may change: the contours'
// tours follow the current faces, so such a scope keeps none and the searches tour by themselves.
#pragma once

#include "VyrQelTessContourTours.h"
#include "VyrQelTessFaceGrids.h"

#include <array>
#include <vector>

class VyrQelTessFace;
class VyrQelTessSupport;
class VyrQelTessTriangle;

class VyrQelTessFrozenSupport
{
public:
  // The full search passes over a triangle only when its box is farther than the reach by this
  // much, relative to the coordinates, on some axis.
  static constexpr double kReachMargin = VyrQelTessFaceGrids::kReachMargin;

  static constexpr bool kFacesMayChange = false;

  explicit VyrQelTessFrozenSupport(const VyrQelTessSupport* support, bool facesStay = true);
  ~VyrQelTessFrozenSupport();
  VyrQelTessFrozenSupport(const VyrQelTessFrozenSupport&) = delete;
  VyrQelTessFrozenSupport& operator=(const VyrQelTessFrozenSupport&) = delete;

  // The innermost scope that freezes the support on this thread, null when none does.
  static VyrQelTessFrozenSupport* Of(const VyrQelTessSupport* support);
  // Whether the scope also promises that the current faces stay.
  bool FacesStay() const { return _facesStay; }

  // The positions in the face's triangle array, ascending, of every triangle whose corners' box may
  // come within `reach` of p, by the box's distance (a superset of those the full search does not pass
  // over at that reach).
  // False when the grid cannot narrow the search (small face, reach over the whole face, a point not
  // finite): the caller then tries every triangle.
  bool Candidates(const VyrQelTessFace* face, const double p[3], double reach, std::vector<int>& positions);
  // A few triangles of the face near p, ascending (see VyrQelTessFaceGrids::Near).
  bool Near(const VyrQelTessFace* face, const double p[3], std::vector<int>& positions);

  // The free sides round one contour of the support, in the order the boundary tour meets them, and
  // the boxes of the ends of each run of kTourRun sides (see VyrQelTessContourTours).
  static constexpr int kTourRun = VyrQelTessContourTours::kTourRun;
  using Side = VyrQelTessContourTours::Side;
  using Tour = VyrQelTessContourTours::Tour;
  using NextSide = VyrQelTessContourTours::NextSide;

  // The contour through the side and the side's place on it, when the tour from the side comes back
  // to it within `limit` steps; null when it ends or loops elsewhere, or when the current faces may
  // change, and the tour walks by itself.
  const Tour* TourOf(const Side& from, int limit, const NextSide& next, int& place);

  // Whether no side of the run can be nearer to p than `bound` (a squared distance).
  static bool RunIsFarther(const std::array<double, 6>& run, const double p[3], double bound)
  {
    return VyrQelTessContourTours::RunIsFarther(run, p, bound);
  }

private:
  const VyrQelTessSupport* _support = nullptr;
  bool _facesStay = true;
  VyrQelTessFrozenSupport* _outer = nullptr;
  VyrQelTessFaceGrids _grids;
  VyrQelTessContourTours _tours;
};
