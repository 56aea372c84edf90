#include "VyrQelIntproCbcSolver.h"

#include "VyrQelIntproCoinModule.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
const VyrSwitch intproDebug("VyrQelIntproDebug");

constexpr double kNoUpperBound = 1e20;       // the solver's infinity for bounds left open
constexpr double kIntegralTolerance = 1e-6;  // a column value this close to an integer is that integer
constexpr double kBranchAndBoundSeconds = 100.0;

VyrTrace& Print()
{
  return *VyrQelTraceServices::_Print;
}

// Writes a bound or a weight; an index outside the program (or a program never sized) is ignored
// rather than written past the array.
void SetIfInside(std::vector<double>& values, int index, double value)
{
  if (index >= 0 && index < static_cast<int>(values.size()))
    values[index] = value;
}
}  // namespace

VyrQelIntproCbcSolver::VyrQelIntproCbcSolver(int columns, int rows) : _Columns(columns), _Rows(rows)
{
  if (columns < 1 || rows < 1)
    return;
  // Every column has its place in the program and in the solution from the start, whether a row
  // names it or not.
  _RowStarts.assign(1, 0);
  _Objective.assign(columns, 0.0);
  _ColumnLower.assign(columns, 0.0);
  _ColumnUpper.assign(columns, kNoUpperBound);
  _RowLower.assign(rows, 0.0);
  _RowUpper.assign(rows, kNoUpperBound);
  _Solution.assign(columns, -1);
}

VyrQelIntproCbcSolver::~VyrQelIntproCbcSolver() = default;

void VyrQelIntproCbcSolver::SetObjective(int column, double value)
{
  SetIfInside(_Objective, column, value);
}

void VyrQelIntproCbcSolver::SetColLowerBound(int column, double value)
{
  SetIfInside(_ColumnLower, column, value);
}

void VyrQelIntproCbcSolver::SetColUpperBound(int column, double value)
{
  SetIfInside(_ColumnUpper, column, value);
}

void VyrQelIntproCbcSolver::SetRowLowerBound(int row, double value)
{
  SetIfInside(_RowLower, row, value);
}

void VyrQelIntproCbcSolver::SetRowUpperBound(int row, double value)
{
  SetIfInside(_RowUpper, row, value);
}

HRESULT VyrQelIntproCbcSolver::AddConstraintEqn(int count, const int* columns, const double* coefficients)
{
  if (count < 1 || !columns || !coefficients)
    return E_INVALIDARG;

  if (intproDebug.IsOn())
  {
    Print().TraPrint("Intpro Constraint Equation:\n");
    Print().TraPrint("IDs:   ");
    for (int i = 0; i < count; i++)
      Print().TraPrint("%5d", columns[i]);
    Print().TraPrint("\n");
    Print().TraPrint("Coeffs:");
    for (int i = 0; i < count; i++)
      Print().TraPrint("%5.1f", coefficients[i]);
    Print().TraPrint("\n");
  }

  if (_RowStarts.empty())
    return E_UNEXPECTED;
  // The solver reads the bounds of every row and column the program holds: a row past the count or a
  // column outside the program would have it read past the arrays. A column named twice is one term
  // with the coefficients summed, as when a variable stands on both sides of an equation.
  if (_HeldRows >= _Rows)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "more rows than the program was sized for", E_INVALIDARG);
  for (int i = 0; i < count; i++)
    if (columns[i] < 0 || columns[i] >= _Columns)
      return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "a row names a column outside the program", E_INVALIDARG);

  _RowColumns.insert(_RowColumns.end(), columns, columns + count);
  _RowCoefficients.insert(_RowCoefficients.end(), coefficients, coefficients + count);
  _RowStarts.push_back(static_cast<int>(_RowColumns.size()));
  _HeldRows++;
  return S_OK;
}

namespace
{
// Reads one integer per column from a solver's column solution; false when a column is not integral.
bool ReadIntegralSolution(const double* values, std::vector<int>& solution)
{
  bool integral = true;
  for (int i = 0; i < static_cast<int>(solution.size()); i++)
  {
    const double x = values[i];
    const int r = static_cast<int>(std::round(x));
    if (std::fabs(x - r) > kIntegralTolerance)
    {
      integral = false;
      if (intproDebug.IsOn())
        Print().TraPrint("\nIntpro Warning: Solution for variable %d is not an integer; value = %f, roundedInt = %d\n", i, x, r);
    }
    solution[i] = r;
    if (intproDebug.IsOn())
      Print().TraPrint("%5.1f  ", x);
  }
  Print().TraPrint("\n\n");
  return integral;
}
}  // namespace

HRESULT VyrQelIntproCbcSolver::Solve()
{
  if (_Columns < 1 || _Rows < 1 || _RowStarts.empty())
    return E_UNEXPECTED;

  const VyrQelIntproCoinEntries* coin = VyrQelIntproCoin();
  if (!coin)
  {
    const std::string why =
        "the integer program solver could not be loaded from " + std::string(VyrQelIntproCoinPath());
    return VYR_FAIL(why.c_str());
  }
  const std::unique_ptr<VyrQelIntproCoinSolve> solve(coin->MakeSolve());
  const bool quiet = !intproDebug.IsOn();

  VyrQelIntproCoinProgram program;
  program.columns = _Columns;
  program.rows = _Rows;
  program.givenRows = static_cast<int>(_RowStarts.size()) - 1;
  program.objective = _Objective.data();
  program.columnLower = _ColumnLower.data();
  program.columnUpper = _ColumnUpper.data();
  program.rowLower = _RowLower.data();
  program.rowUpper = _RowUpper.data();
  program.rowStarts = _RowStarts.data();
  program.rowColumns = _RowColumns.data();
  program.rowCoefficients = _RowCoefficients.data();
  const double* values = nullptr;
  const VyrQelIntproCoinOutcome relaxed = solve->Relax(program, quiet, values);
  if (relaxed == VyrQelIntproCoinOutcome::NoModel)
    return VYR_FAIL("the solver has no model");
  // Rows that were sized for but never added stay empty, within their bounds.
  _HeldRows = _Rows;

  if (relaxed == VyrQelIntproCoinOutcome::Optimal)
  {
    Print().TraPrint("Intpro solution is found via LP relaxation\n");
    if (!values)
      return E_UNEXPECTED;
    if (ReadIntegralSolution(values, _Solution))
      return S_OK;
  }
  Print().TraPrint("Intpro Warning: Cannot find optimal solution via LP relaxation.\n\n");

  const VyrQelIntproCoinOutcome bounded = solve->BranchAndBound(kBranchAndBoundSeconds, quiet, values);
  if (bounded == VyrQelIntproCoinOutcome::NoSolver)
    return E_UNEXPECTED;
  if (bounded == VyrQelIntproCoinOutcome::Optimal)
  {
    Print().TraPrint("Intpro solution is found via branch and bound\n");
    if (!values)
      return E_UNEXPECTED;
    if (ReadIntegralSolution(values, _Solution))
      return S_OK;
  }
  Print().TraPrint("Intpro ERROR: Cannot find optimal solution via branch and bound.\n");
  return VYR_FAIL("branch and bound found no optimal integral solution");
}

const int* VyrQelIntproCbcSolver::GetSolution() const
{
  return _Solution.empty() ? nullptr : _Solution.data();
}

HRESULT VyrQelIntproCbcSolver::Statistics() const
{
  if (_Objective.empty() || _ColumnLower.empty() || _ColumnUpper.empty() || _RowLower.empty() || _RowUpper.empty() ||
      _RowStarts.empty())
    return VYR_FAIL("the problem is not loaded");

  VyrTrace& print = Print();
  print.TraPrint("\n\nIntpro Solver Statistics:\n");
  print.TraPrint("%d Rows, %d Columns\n", _Rows, _Columns);
  print.TraPrint("Objective coefficients:\n");
  for (const double value : _Objective)
    print.TraPrint("%8.1f", value);
  print.TraPrint("\n\n");
  print.TraPrint("Variable lower bounds:\n");
  for (const double value : _ColumnLower)
    print.TraPrint("%10.1f", value);
  print.TraPrint("\n");
  print.TraPrint("Variable upper bounds:\n");
  for (const double value : _ColumnUpper)
    print.TraPrint("%10.1f", value);
  print.TraPrint("\n\n");
  print.TraPrint("Equation lower bounds:\n");
  for (const double value : _RowLower)
    print.TraPrint("%4.1f", value);
  print.TraPrint("\n");
  print.TraPrint("Equation upper bounds:\n");
  for (const double value : _RowUpper)
    print.TraPrint("%4.1f", value);
  print.TraPrint("\n\n");

  // Every column a row names lies inside the program, so only the rows can fall short.
  if (_HeldRows != _Rows)
  {
    print.TraPrint("Intpro ERROR: Unexpected mismatch in number of rows/columns.\n");
    return E_UNEXPECTED;
  }

  print.TraPrint("Sparse Matrix:\n");
  for (int r = 0; r < _Rows; r++)
  {
    // The rows that a solve filled in are empty.
    const int start = r + 1 < static_cast<int>(_RowStarts.size()) ? _RowStarts[r] : 0;
    const int end = r + 1 < static_cast<int>(_RowStarts.size()) ? _RowStarts[r + 1] : 0;
    print.TraPrint("Row %d Indices: ", r);
    for (int i = start; i < end; i++)
      print.TraPrint("%5d", _RowColumns[i]);
    print.TraPrint("\n");
    print.TraPrint("Row %d Elements:", r);
    for (int i = start; i < end; i++)
      print.TraPrint("%5.1f", _RowCoefficients[i]);
    print.TraPrint("\n");
  }
  return S_OK;
}
