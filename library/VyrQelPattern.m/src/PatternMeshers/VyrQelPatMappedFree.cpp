// The mapped-free pattern is not written yet: the specifications that call it fall back to the
// frontal mesher.
#include "VyrQelPatMappedFree.h"

VyrQelPatMappedFree::~VyrQelPatMappedFree() = default;

int VyrQelPatMappedFree::Mesh(std::int16_t)
{
  VYR_NOT_YET("the mapped-free pattern");
  return 1;
}

void VyrQelPatMappedFree::SetNbMinLayers(int value, int second)
{
  NbMinLayers = value;
  NbMinLayersSecond = second;
}

void VyrQelPatMappedFree::SetNbLayers(int value, int second)
{
  NbLayers = value;
  NbLayersSecond = second;
}
