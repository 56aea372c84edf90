#include "VyrQelIntproEquation.h"

HRESULT VyrQelIntproEquation::AddTerm(int)
{
  return VYR_NOT_YET("partition hex: interval equations");
}

int VyrQelIntproEquation::GetNumberOfTerms() const
{
  VYR_NOT_YET("partition hex: interval equations");
  return 0;
}

HRESULT VyrQelIntproEquation::GetTerm(int, int&) const
{
  return VYR_NOT_YET("partition hex: interval equations");
}
