/*
 * Keeps one linear equation as a list of signed nonzero variable numbers, with a running sum and
 * sum of squares that let equations be compared cheaply.
 */
#include "VyrQelIntproEquation.h"

HRESULT VyrQelIntproEquation::AddTerm(int term)
{
  if (term == 0)
    return E_UNEXPECTED;
  _Terms.Append(term);
  _Sum += term;
  _SumOfSquares += term * term;
  return S_OK;
}

int VyrQelIntproEquation::GetNumberOfTerms() const
{
  return _Terms.Size();
}

HRESULT VyrQelIntproEquation::GetTerm(int position, int& term) const
{
  if (position < 1 || position > _Terms.Size())
    return E_FAIL;
  term = _Terms[position];
  return S_OK;
}
