// Services on host elements: their dimension, box, quality and interference marks.
#pragma once

#include "VyrResult.h"

class VyrMathBox;
class VyrQelElement;

class VyrQelElementServices
{
public:
  enum Quality : int {
    kGood = 0,
    kPoor = 1,
    kBad = 2,
  };
  enum Interference : int {
    kNoInterference = 0,
    kClearance = 1,    // closer than the clearance
    kPenetration = 2,  // the thickness volumes of shells intersect
    kIntersection = 3,
  };

  // Marks an element good (0), poor (1) or bad (2); E_INVALIDARG for a null element or another value.
  static HRESULT SetQuality(VyrQelElement* element, int quality);
  static int GetQuality(const VyrQelElement* element);

  static HRESULT SetInterference(VyrQelElement* element, int state);
  static int GetInterference(const VyrQelElement* element);

  // The work mark of the element's mesh part (`VyrQelWorkAccess`, slot `VyrQelMeshPartWork`); 0 for a
  // null element.
  static int GetPartWork(const VyrQelElement* element);

  // The dimension of the element's connectivity; -1 for a null element or one without connectivity.
  static int GetElementDimension(const VyrQelElement* element);

  // The box of the element's nodes: minimum x, y, z, then maximum x, y, z.
  static HRESULT ComputeElementBox(const VyrQelElement* element, double box[6]);
  static HRESULT ComputeElementBox(const VyrQelElement* element, VyrMathBox& box);
};
