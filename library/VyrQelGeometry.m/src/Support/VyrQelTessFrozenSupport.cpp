// The scopes that freeze a support, with the grids of its faces and the tours of its contours.
#include "VyrQelTessFrozenSupport.h"

namespace
{
// Each thread has its own chain of scopes, linked through _outer, so a scope opened on one thread
// is not found from another.
thread_local VyrQelTessFrozenSupport* innermost = nullptr;
}  // namespace

VyrQelTessFrozenSupport::VyrQelTessFrozenSupport(const VyrQelTessSupport* support, bool facesStay)
    : _support(support),
      _facesStay(facesStay),
      _outer(innermost)
{
  innermost = this;
}

// Scopes must end in the reverse order of their opening, on the thread that opened them, or the
// chain would point at a scope that is gone.
VyrQelTessFrozenSupport::~VyrQelTessFrozenSupport() { innermost = _outer; }

VyrQelTessFrozenSupport* VyrQelTessFrozenSupport::Of(const VyrQelTessSupport* support)
{
  // The walk runs from the innermost scope outwards: with scopes open on A, B and A again, a
  // search for A gives the last one opened.
  for (VyrQelTessFrozenSupport* scope = innermost; support && scope; scope = scope->_outer)
    if (scope->_support == support)
      return scope;
  return nullptr;
}

bool VyrQelTessFrozenSupport::Candidates(const VyrQelTessFace* face, const double p[3], double reach,
                                         std::vector<int>& positions)
{
  return _grids.Candidates(face, p, reach, positions);
}

bool VyrQelTessFrozenSupport::Near(const VyrQelTessFace* face, const double p[3], std::vector<int>& positions)
{
  return _grids.Near(face, p, positions);
}

const VyrQelTessFrozenSupport::Tour* VyrQelTessFrozenSupport::TourOf(const Side& from, int limit,
                                                                     const NextSide& next, int& place)
{
  // Set first, so a scope whose faces may change reports no place along with its null tour.
  place = -1;
  return _facesStay ? _tours.TourOf(from, limit, next, place) : nullptr;
}
