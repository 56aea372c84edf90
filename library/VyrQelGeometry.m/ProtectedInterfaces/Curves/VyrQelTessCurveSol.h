// The solution curves of a projection on the support, each with two lengths: the part of the input
// curve it covers and the part that was projected. Only the support's projection makes one.
#pragma once

#include "VyrResult.h"

class VyrQelTessCurve;

class VyrQelTessCurveSol
{
public:
  virtual ~VyrQelTessCurveSol();
  // The copy shares the arrays and takes no reference: only one of the two may be destroyed.
  VyrQelTessCurveSol(const VyrQelTessCurveSol& other) = default;
  VyrQelTessCurveSol& operator=(const VyrQelTessCurveSol& other) = default;

  int GetNbSol() const { return _count; }
  // Solution i (1 .. count) with a new reference for the caller; null outside.
  VyrQelTessCurve* GetCurve(int i) const;
  void GetStats(int i, double* stats) const;

private:
  friend class VyrQelTessSupport;
  friend struct VyrTestTessCurveSolAccess;  // the tests of the growth of the list

  VyrQelTessCurveSol() = default;
  HRESULT Append(VyrQelTessCurve* curve, double* stats);
  HRESULT Extend();

  double* _stats = nullptr;
  VyrQelTessCurve** _curves = nullptr;
  int _count = 0;
  int _capacity = 0;
};
