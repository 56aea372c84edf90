// A small integer program for the seed balancing, solved by COIN-OR's branch and cut: columns with
// an objective and bounds, rows that are equations over the columns with row bounds. Columns and rows
// are counted from 0. The solver itself lies in a module that is loaded on the first solve; no COIN-OR
// header is seen outside it.
#pragma once

#include <vector>

#include "VyrResult.h"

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
  // The rows given so far, row by row: row r's columns and coefficients at _RowStarts[r] to
  // _RowStarts[r + 1]. Empty when the program was never sized.
  std::vector<int> _RowStarts;
  std::vector<int> _RowColumns;
  std::vector<double> _RowCoefficients;
  int _HeldRows = 0;  // the rows given, or every row once a solve has filled in the empty ones
  int _Columns = 0;
  int _Rows = 0;
  std::vector<double> _Objective;
  std::vector<double> _ColumnLower;
  std::vector<double> _ColumnUpper;
  std::vector<double> _RowLower;
  std::vector<double> _RowUpper;
  std::vector<int> _Solution;
};
