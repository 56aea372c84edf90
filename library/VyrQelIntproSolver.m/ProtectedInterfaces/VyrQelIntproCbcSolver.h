// A small integer program for the seed balancing, solved by COIN-OR's branch and cut: columns with
// an objective and bounds, rows that are equations over the columns with row bounds. Columns and rows
// are counted from 0. No COIN-OR header is seen outside this module.
#pragma once

#include <memory>
#include <vector>

#include "VyrResult.h"

class CoinPackedMatrix;

class VyrQelIntproCbcSolver
{
public:
  // With a count below 1 nothing is allocated.
  VyrQelIntproCbcSolver(int columns, int rows);
  ~VyrQelIntproCbcSolver();

  VyrQelIntproCbcSolver(const VyrQelIntproCbcSolver&) = delete;
  VyrQelIntproCbcSolver& operator=(const VyrQelIntproCbcSolver&) = delete;

  void SetObjective(int column, double value);
  void SetColLowerBound(int column, double value);
  void SetColUpperBound(int column, double value);
  void SetRowLowerBound(int row, double value);
  void SetRowUpperBound(int row, double value);

  // Appends one row with these column indices and coefficients.
  HRESULT AddConstraintEqn(int count, const int* columns, const double* coefficients);
  HRESULT Solve();
  // One value per column; -1 until a solve succeeded for that column.
  const int* GetSolution() const;
  // The debug dump.
  HRESULT Statistics() const;

  int GetNumberOfColumns() const { return _Columns; }
  int GetNumberOfRows() const { return _Rows; }

private:
  std::unique_ptr<CoinPackedMatrix> _Matrix;  // row-ordered
  int _Columns = 0;
  int _Rows = 0;
  std::vector<double> _Objective;
  std::vector<double> _ColumnLower;
  std::vector<double> _ColumnUpper;
  std::vector<double> _RowLower;
  std::vector<double> _RowUpper;
  std::vector<int> _Solution;
};
