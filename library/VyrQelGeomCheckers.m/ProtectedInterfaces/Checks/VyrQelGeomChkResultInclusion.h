// A small component of the inclusions check: "ArrayOfFaces" (its faces), "InclusionType" (int: 1
// small sliver, 2 small inclusion, -1 large exclusion, -2 large inclusion, 0 largest or not
// classified) and "VolumeRatio" (double: its faces-box volume over the largest component's).
#pragma once

#include "VyrQelGeomChkAttributedResult.h"

enum class VyrQelInclusionType : int {
  LargeInclusion = -2,
  LargeExclusion = -1,
  NotClassified = 0,
  SmallSliver = 1,
  SmallInclusion = 2,
};

class VyrQelGeomChkResultInclusion : public VyrQelGeomChkAttributedResult
{
public:
  using VyrQelGeomChkAttributedResult::VyrQelGeomChkAttributedResult;

  void Dump() override;

  // Whether another component's faces box contains this one's. The container itself is only
  // compared, never reached: the classification releases the large components.
  bool HasContainer() const { return _container != nullptr; }
  void SetContainer(const VyrQelGeomChkResultInclusion* container) { _container = container; }

private:
  const VyrQelGeomChkResultInclusion* _container = nullptr;
};
