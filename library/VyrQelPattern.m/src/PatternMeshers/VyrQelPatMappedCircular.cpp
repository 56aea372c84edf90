// The mapped-circular pattern is not written yet: the specifications that call it fall back to the
// frontal mesher.
#include "VyrQelPatMappedCircular.h"

VyrQelPatMappedCircular::~VyrQelPatMappedCircular()
{
  delete[] LayerAbscissas;
}

int VyrQelPatMappedCircular::Mesh(std::int16_t)
{
  VYR_NOT_YET("the mapped-circular pattern");
  return -1;
}

HRESULT VyrQelPatMappedCircular::SetAbscissas(int, const double*)
{
  return VYR_NOT_YET("the layer abscissas of the mapped-circular pattern");
}
