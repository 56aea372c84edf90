// The inclusions check: splits the faces into connected components and keeps the small ones, pieces
// much smaller than the largest component, lying inside another component's box (inclusions) or not
// (slivers), smallest first. Parameter: "VolumeRatio" (double), the ratio of faces-box volumes to the
// largest component's below which a component is small.
#pragma once

#include "VyrQelGeomChkAttributedOperator.h"

#include <vector>

class VyrQelGeomFace;

class VyrQelGeomChkOperInclusions : public VyrQelGeomChkAttributedOperator
{
public:
  using VyrQelGeomChkAttributedOperator::VyrQelGeomChkAttributedOperator;

  // A ratio not above 0 answers S_OK without results and leaves the operator in its failed state.
  HRESULT Run() override;
  HRESULT Clean() override { return S_OK; }
  HRESULT DeclareAttributes() override;

private:
  // The faces in database order and the component of each (from 1); S_FALSE for no face.
  HRESULT ComputeConnectedComponents(std::vector<VyrQelGeomFace*>& faces, std::vector<int>& components,
                                     int& count);
  // Types the results and keeps only the small ones.
  HRESULT ClassifyComponents(double ratio);
  void SortResultsByVolume();
};
