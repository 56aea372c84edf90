// A small dense LU factorisation with partial pivoting over rows borrowed from the caller, which it
// overwrites with its factors; used on the stack.
#pragma once

#include <memory>

class VyrQelSweep3DLUMatrix
{
public:
  VyrQelSweep3DLUMatrix() = default;
  ~VyrQelSweep3DLUMatrix() { Reset(); }
  VyrQelSweep3DLUMatrix(const VyrQelSweep3DLUMatrix&) = delete;
  VyrQelSweep3DLUMatrix& operator=(const VyrQelSweep3DLUMatrix&) = delete;

  // Frees the pivots, parity +1, flags cleared, no rows.
  void Reset();
  // Takes the n rows; a previous factorisation is dropped first.
  void SetMatrix(double** rows, int n);
  // False when the matrix is singular beyond repair (a row all but zero).
  bool Decompose();
  // Solves in place with the factors.
  bool BackSubstitute(double* b);
  // False when either pointer is null or the factorisation fails; factorises on first use, copies
  // `rhs` into `x` and back-substitutes in place.
  bool Solve(const double* rhs, double* x);

  bool IsSingular() const { return _Singular != 0; }
  int GetParity() const { return _Parity; }

private:
  double** _Rows = nullptr;  // borrowed
  int _Size = 0;
  std::unique_ptr<int[]> _Pivots;
  int _Parity = 1;
  unsigned char _Singular = 0;
  unsigned char _Factorised = 0;
};
