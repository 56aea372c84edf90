// The washer of a regular circular hole: a ring of quadrangles from a contour of 4 to 24 nodes (an
// even number) to n + 8 outer points on a square around it. Other contour counts have no pattern.
#pragma once

#include "VyrQelF2DHole.h"

class VyrQelPointOnSupport;

class VyrQelF2DCircularHole : public VyrQelF2DHole
{
public:
  VyrQelF2DCircularHole();
  ~VyrQelF2DCircularHole() override;

  void Clear() override;
  // The radial edges of the ring.
  int GetContourOuterPairs(int count, int& pairCount, int*& pairs) override;
  // The quadrangles of the ring.
  int GetElementTable(int& count, VyrQelF2DFrontNode**& nodes) override;
  // The outer points of a side, and the points next to it on the contour.
  int GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter]) override;
  int GetSide(int side, int& count, int buffer[kMaxOuter]) override;
  // Places the outer points around the contour; `evaluator` locates them on the support.
  virtual HRESULT Build(VyrQelPointOnSupport* evaluator, int count, VyrQelF2DFrontNode** nodes,
                        const double (*coordinates)[3], double radius);

  // Whether the contour count has a pattern.
  static bool IsSupported(int count);
};
