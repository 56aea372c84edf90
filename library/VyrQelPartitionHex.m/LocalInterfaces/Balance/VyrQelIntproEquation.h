// One equation of the interval model: the signed sum of its variables' values is 0. A term is a
// signed variable index (+i for coefficient +1, -i for -1), never 0.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrQelIntproEquation
{
public:
  VyrQelIntproEquation() = default;
  virtual ~VyrQelIntproEquation() = default;

  // E_UNEXPECTED for a term of 0.
  HRESULT AddTerm(int term);
  int GetNumberOfTerms() const;
  // One-based; E_FAIL outside 1 .. count.
  HRESULT GetTerm(int position, int& term) const;
  int GetSum() const { return _Sum; }
  int GetSumOfSquares() const { return _SumOfSquares; }

private:
  VyrRawCollint _Terms = VyrRawCollint(5);  // room for the few terms of an ordinary equation
  int _Sum = 0;
  int _SumOfSquares = 0;
};
