// What the tests reach inside the filler: where its fills place their new nodes, and its element
// lists, so that the splitter can be given solids of each kind by hand.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelInflate3DFiller.h"
#include "VyrQelStListOfObjects.h"
#include "VyrResult.h"

class VyrQelStNode;

struct VyrTestInflate3DFillerAccess
{
  static VyrQelStNode* CreateCornerNode(VyrQelInflate3DFiller& filler, const VyrMathPoint& p1,
                                        const VyrMathPoint& p2, const VyrMathPoint& p3)
  {
    return filler.CreateCornerNode(p1, p2, p3);
  }
  static HRESULT ComputeDoubleTMidPoint(VyrQelInflate3DFiller& filler, VyrQelStNode* r2, VyrQelStNode* r0,
                                        VyrQelStNode* r4, VyrMathPoint& point)
  {
    return filler.ComputeDoubleTMidPoint(r2, r0, r4, point);
  }
  static VyrQelStListOfObjects& LayerElements(VyrQelInflate3DFiller& filler) { return filler._layer; }
  static VyrQelStListOfObjects& FlatJunctionElements(VyrQelInflate3DFiller& filler) { return filler._flatJunction; }
  static VyrQelStListOfObjects& JunctionElements(VyrQelInflate3DFiller& filler) { return filler._junction; }
};
