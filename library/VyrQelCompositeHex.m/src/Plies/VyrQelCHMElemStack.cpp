// The plies on one shell element.
#include "VyrQelCHMElemStack.h"

// Holds what one shell element carries: its ply indices in the given order, a direction and the
// side flag.
VyrQelCHMElemStack::VyrQelCHMElemStack(VyrQelElement* element, std::span<const int> plyIndices,
                                       const VyrMathVector& direction, std::uint8_t top)
    : _element(element),
      _plyIndices(plyIndices.begin(), plyIndices.end()),
      _direction(direction),
      _top(top)
{}
