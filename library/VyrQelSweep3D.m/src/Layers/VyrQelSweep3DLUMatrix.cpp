// LU factorisation with implicit scaled partial pivoting, in place over the caller's rows.
#include "VyrQelSweep3DLUMatrix.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace
{
constexpr double kTinyPivot = 1e-14;  // a pivot below it is singular and replaced by it
}  // namespace

void VyrQelSweep3DLUMatrix::Reset()
{
  _Pivots.reset();
  _Parity = 1;
  _Singular = 0;
  _Factorised = 0;
  _Rows = nullptr;
  _Size = 0;
}

void VyrQelSweep3DLUMatrix::SetMatrix(double** rows, int n)
{
  // Attaching new rows drops the earlier factorisation and its pivot array, since that array was
  // sized for the old matrix.
  if (_Rows)
    Reset();
  _Rows = rows;
  _Size = n;
}

bool VyrQelSweep3DLUMatrix::Decompose()
{
  // Repeated solves reuse the first factorisation; running it again would treat the factors as the
  // original matrix.
  if (_Factorised)
    return true;
  if (!_Rows || _Size <= 0)
    return false;
  const int n = _Size;
  if (!_Pivots)
  {
    _Pivots.reset(new (std::nothrow) int[n]);
    if (!_Pivots)
      return false;
  }
  std::vector<double> scale(n);

  double** a = _Rows;
  for (int i = 0; i < n; ++i)
  {
    double largest = 0.0;
    for (int j = 0; j < n; ++j)
      largest = std::max(largest, std::fabs(a[i][j]));
    // A row with no usable entry would make its scale infinite, so factorising stops before
    // anything in the matrix is changed.
    if (largest < kTinyPivot)
    {
      _Singular = 1;
      return false;
    }
    scale[i] = 1.0 / largest;
  }

  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < j; ++i)
    {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double largest = 0.0;
    int pivot = j;
    for (int i = j; i < n; ++i)
    {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      // Candidates are compared relative to the largest original entry of their row, so a row in
      // large units does not win by its units alone.
      const double weighted = scale[i] * std::fabs(sum);
      if (weighted >= largest)  // ties go to the later row
      {
        largest = weighted;
        pivot = i;
      }
    }
    if (pivot != j)
    {
      // Only row pointers are exchanged, so the caller's pointer array comes back permuted.
      std::swap(a[pivot], a[j]);
      _Parity = -_Parity;
      // Row j's old scale follows it down; scale[j] itself is not read again because later columns
      // search below j.
      scale[pivot] = scale[j];
    }
    _Pivots[j] = pivot;
    if (std::fabs(a[j][j]) < kTinyPivot)
    {
      a[j][j] = kTinyPivot;
      _Singular = 1;
    }
    if (j < n - 1)
    {
      const double inverse = 1.0 / a[j][j];
      for (int i = j + 1; i < n; ++i)
        a[i][j] *= inverse;
    }
  }
  _Factorised = 1;
  return true;
}

bool VyrQelSweep3DLUMatrix::BackSubstitute(double* b)
{
  double** a = _Rows;
  const int n = _Size;
  for (int i = 0; i < n; ++i)
  {
    // Replays the recorded row exchanges on b while eliminating forward; the lower factor has an
    // implied unit diagonal, so nothing is divided here.
    const int p = _Pivots[i];
    double sum = b[p];
    b[p] = b[i];
    for (int j = 0; j < i; ++j)
      sum -= a[i][j] * b[j];
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i)
  {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j)
      sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
  return true;
}

bool VyrQelSweep3DLUMatrix::Solve(const double* rhs, double* x)
{
  // The right-hand side is copied only once the factors exist, so a refused solve leaves x
  // untouched.
  if (!rhs || !x || !Decompose())
    return false;
  for (int i = 0; i < _Size; ++i)
    x[i] = rhs[i];
  return BackSubstitute(x);
}
