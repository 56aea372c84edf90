// A recognised fillet: a strip of blend faces between two main sides, closed at its ends by two
// extremity wires or by single extremity vertices, with the shapes it is cut into.
//
// Fillet recognition is not built yet: no fillet exists, and these members answer through the
// not-yet log.
#pragma once

#include "VyrResult.h"

class VyrQelTopShape;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTopFillet
{
public:
  VyrQelTopFillet() = default;
  VyrQelTopFillet(const VyrQelTopFillet&) = delete;
  VyrQelTopFillet& operator=(const VyrQelTopFillet&) = delete;
  virtual ~VyrQelTopFillet();

  // The extremity wires, null when the fillet ends on a vertex.
  VyrQelTopWire* GetStartSide() const;
  VyrQelTopWire* GetEndSide() const;
  // The extremity vertices, null when the fillet ends on a wire.
  VyrQelTopVertex* GetStartVertex() const;
  VyrQelTopVertex* GetEndVertex() const;
  // Set by the fillet grouping's rule search.
  unsigned char IsInRulesRange() const;
  // The two long sides as new wires that the caller deletes, with their orientations.
  HRESULT GetMainSides(VyrQelTopWire* sides[2], int orientations[2]) const;
  // The shapes in order: an array from malloc that the caller frees.
  void GetShapes(VyrQelTopShape**& shapes, int& count) const;
};
