// A named attribute of a studio specification. Besides the numbers and texts of any attribute it
// stores partitions as their tags (type 4) and resolves them again through a studio.
#pragma once

#include "VyrQelAttribute.h"

class VyrIQelStudio;
class VyrQelStListOfPartitions;

class VyrQelStSpecAttribute : public VyrQelAttribute
{
  VYR_DECLARE_CLASS(VyrQelStSpecAttribute)

public:
  VyrQelStSpecAttribute();
  ~VyrQelStSpecAttribute() override;

  // A copy of name, type, values and flag; null for a type it cannot copy.
  VyrQelStSpecAttribute* Clone() const;
  // E_UNEXPECTED unless the type is 4 and a studio is given; a tag whose partition is gone is left
  // out, as the list holds no null.
  HRESULT GetPartitions(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions) const;
  // E_INVALIDARG for an empty list; a null entry is stored as tag 0.
  HRESULT SetPartitions(const VyrQelStListOfPartitions& partitions);
  int HasPartitions() const { return _Partitions; }

private:
  std::int32_t _Partitions = 0;
};
