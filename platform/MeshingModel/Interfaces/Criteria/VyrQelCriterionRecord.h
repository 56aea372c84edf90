// The limits of one criterion for one element type in a criteria set.
//
// A value past the first limit puts the element in error, past the second in warning ("past":
// above for a criterion where larger is worse, below for one where smaller is worse). The optional
// values are the ideal value of the rating (first), a second ideal (second), the target of the
// optimisation (third) and a second target (fourth). `Values` is a free list that some criteria read
// as further settings (the face deviation reads its angular range there).
#pragma once

#include <vector>

class VyrIQelConnectivity;

struct VyrQelCriterionRecord
{
  enum Kind : int
  {
    kAnyElement = 1,     // the record of every element type without a record of its own
    kPerElementType = 2  // the record of `Connectivity`
  };

  const VyrIQelConnectivity* Connectivity = nullptr;  // null for kAnyElement
  double FirstLimit = 0.0;
  double SecondLimit = 0.0;
  int Kind = kPerElementType;
  int Flag = 0;
  bool HasOptional[4] = {false, false, false, false};
  double Optional[4] = {0.0, 0.0, 0.0, 0.0};
  std::vector<double> Values;

  // The ideal value: the first optional value, else the third, else `fallback`.
  double Ideal(double fallback) const
  {
    return HasOptional[0] ? Optional[0] : HasOptional[2] ? Optional[2] : fallback;
  }
};
