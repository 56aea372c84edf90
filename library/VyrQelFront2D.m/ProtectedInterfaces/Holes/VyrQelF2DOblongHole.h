// The washer of an oblong hole: two half rings joined by straight sides, anchored at two contour
// positions, with two or four corners.
#pragma once

#include "VyrQelF2DHole.h"

class VyrQelPointOnSupport;

class VyrQelF2DOblongHole : public VyrQelF2DHole
{
public:
  VyrQelF2DOblongHole();
  ~VyrQelF2DOblongHole() override;

  void Clear() override;
  int GetContourOuterPairs(int count, int& pairCount, int*& pairs) override;
  int GetElementTable(int& count, VyrQelF2DFrontNode**& nodes) override;
  int GetSideOuterPoints(int side, int& count, int buffer[kMaxOuter]) override;
  int GetSide(int side, int& count, int buffer[kMaxOuter]) override;

  HRESULT Build(VyrQelPointOnSupport* evaluator, int count, VyrQelF2DFrontNode** nodes,
                const double (*coordinates)[3], int anchor0, int anchor1, int ringParameter, double size);
  HRESULT BuildOuterPoints(VyrQelPointOnSupport* evaluator);

  int Anchors[2] = {-1, -1};
  int Corners[4] = {0, 0, 0, 0};
  int RingParameter = -1;  // -1 none, 0 two corners, positive four corners
  int CornerCount = 0;
};
