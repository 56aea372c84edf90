#include "VyrQelPHMMidpointVolume.h"

HRESULT VyrQelPHMMidpointVolume::Init()
{
  return VYR_NOT_YET("partition hex: midpoint constraints");
}
