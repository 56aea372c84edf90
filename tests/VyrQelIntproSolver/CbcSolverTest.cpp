// Small integer programs with answers known by hand, solved through the facade the seed balancing uses.
#include "VyrQelIntproCbcSolver.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Captures what the solver writes on the print channel while it is alive.
class PrintCapture
{
public:
  // The members are initialised in the order they are declared: the channel first, then its state,
  // which must be read before the body switches the channel on.
  PrintCapture() : _print(VyrQelTraceServices::_Print), _wasActive(_print->IsActive())
  {
    _print->SetActive(true);
    _print->StartCapture();
    _print->ClearCapture();
  }
  // Clearing drops the captured text, so Text() has to be called while the object is alive.
  ~PrintCapture()
  {
    _print->ClearCapture();
    _print->SetActive(_wasActive);
  }
  std::string Text() const { return _print->GetCapture(); }

private:
  VyrTrace* _print;
  bool _wasActive;
};

// Rows that say x[a] - x[b] = 0, with every column at least its lower bound and costing 1.
void LoadEqualities(VyrQelIntproCbcSolver& solver, const std::vector<double>& lower,
                    const std::vector<std::pair<int, int>>& equal)
{
  // With an empty list of equalities only the columns are set up, and the rows stay free for the
  // caller to add.
  for (int column = 0; column < static_cast<int>(lower.size()); column++)
  {
    solver.SetObjective(column, 1.0);
    solver.SetColLowerBound(column, lower[column]);
  }
  for (int row = 0; row < static_cast<int>(equal.size()); row++)
  {
    const int columns[] = {equal[row].first, equal[row].second};
    const double coefficients[] = {1.0, -1.0};
    // Rows are numbered in the order they are added, which is why the loop counter can address the
    // bounds below. A failing ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(solver.AddConstraintEqn(2, columns, coefficients), S_OK);
    // Equal lower and upper bounds turn the row into an equation.
    solver.SetRowLowerBound(row, 0.0);
    solver.SetRowUpperBound(row, 0.0);
  }
}

// Copies the values out, one for each column. A null solution becomes an empty vector, so it can't
// be mistaken for a program whose values are all zero.
std::vector<int> Solution(const VyrQelIntproCbcSolver& solver)
{
  const int* values = solver.GetSolution();
  return values ? std::vector<int>(values, values + solver.GetNumberOfColumns()) : std::vector<int>();
}
}  // namespace

TEST(IntproCbcSolver, AnIntegralRelaxationIsTakenFromTheFirstPass)
{
  VyrQelIntproCbcSolver solver(3, 2);
  // The rows chain all three columns together, so the common value is the largest lower bound,
  // max(3, 5, 4) = 5.
  LoadEqualities(solver, {3.0, 5.0, 4.0}, {{0, 1}, {1, 2}});
  const PrintCapture capture;
  ASSERT_EQ(solver.Solve(), S_OK);
  EXPECT_EQ(Solution(solver), (std::vector<int>{5, 5, 5}));
  EXPECT_NE(capture.Text().find("Intpro solution is found via LP relaxation\n"), std::string::npos);
  EXPECT_EQ(capture.Text().find("Cannot find optimal solution via LP relaxation"), std::string::npos);
}

TEST(IntproCbcSolver, ARelaxedValueWithinTheToleranceIsThatInteger)
{
  // The relaxation stops at the lower bounds: 2.9999999 is 3 from the first pass, 2.5 is not an integer.
  const struct
  {
    double lower;
    int value;
    bool firstPass;
  } cases[] = {{2.9999999, 3, true}, {3.0000001, 3, true}, {2.5, 3, false}};
  for (const auto& [lower, value, firstPass] : cases)
  {
    SCOPED_TRACE(lower);
    VyrQelIntproCbcSolver solver(2, 1);
    LoadEqualities(solver, {0.0, 0.0}, {});
    solver.SetObjective(0, 1.0);
    solver.SetColLowerBound(0, lower);
    // A row with a single term: it holds x1 at 0, so the value of x0 alone decides the outcome.
    const int columns[] = {1};
    const double coefficients[] = {1.0};
    ASSERT_EQ(solver.AddConstraintEqn(1, columns, coefficients), S_OK);
    solver.SetRowUpperBound(0, 0.0);
    const PrintCapture capture;
    ASSERT_EQ(solver.Solve(), S_OK);
    // Taken strictly, the least integer not below 3.0000001 would be 4; the tolerance makes it 3.
    // For 2.5 the search over integers has to go up to 3.
    EXPECT_EQ(Solution(solver), (std::vector<int>{value, 0}));
    // The warning is printed when the first pass is not enough, so its absence must agree with
    // firstPass.
    EXPECT_EQ(capture.Text().find("Cannot find optimal solution via LP relaxation") == std::string::npos, firstPass);
  }
}

TEST(IntproCbcSolver, AFractionalRelaxationGoesOnToBranchAndBound)
{
  // 2 x0 = x1 with x1 >= 3: the relaxation stops at x0 = 1.5, the integers at (2, 4).
  VyrQelIntproCbcSolver solver(2, 1);
  solver.SetObjective(0, 1.0);
  solver.SetObjective(1, 1.0);
  solver.SetColLowerBound(1, 3.0);
  const int columns[] = {0, 1};
  const double coefficients[] = {2.0, -1.0};
  ASSERT_EQ(solver.AddConstraintEqn(2, columns, coefficients), S_OK);
  // Only the upper bound is set. The lower one keeps its default, which has to be 0 for this
  // answer: with 2 x0 - x1 <= 0 alone, (0, 3) would be cheaper.
  solver.SetRowUpperBound(0, 0.0);
  const PrintCapture capture;
  ASSERT_EQ(solver.Solve(), S_OK);
  EXPECT_EQ(Solution(solver), (std::vector<int>{2, 4}));
  EXPECT_NE(capture.Text().find("Intpro Warning: Cannot find optimal solution via LP relaxation.\n\n"), std::string::npos);
  EXPECT_NE(capture.Text().find("Intpro solution is found via branch and bound\n"), std::string::npos);
}

TEST(IntproCbcSolver, ContradictoryBoundsFailAndLeaveTheSolutionUnread)
{
  VyrQelIntproCbcSolver solver(2, 1);
  // The row demands x0 = x1, but with the upper bounds below x0 lies in [1, 2] and x1 in [3, 4],
  // which have no value in common.
  LoadEqualities(solver, {1.0, 3.0}, {{0, 1}});
  solver.SetColUpperBound(0, 2.0);
  solver.SetColUpperBound(1, 4.0);
  const PrintCapture capture;
  EXPECT_EQ(solver.Solve(), E_FAIL);
  // After a failed solve the array still exists and holds -1 in each column, unlike the null of an
  // empty program.
  EXPECT_EQ(Solution(solver), (std::vector<int>{-1, -1}));
  EXPECT_NE(capture.Text().find("Intpro ERROR: Cannot find optimal solution via branch and bound.\n"), std::string::npos);
}

TEST(IntproCbcSolver, TheSolverWritesNothingOnStandardOutput)
{
  for (const bool feasible : {true, false})
  {
    SCOPED_TRACE(feasible);
    VyrQelIntproCbcSolver solver(3, 2);
    LoadEqualities(solver, {1.0, 2.0, 3.0}, {{0, 1}, {1, 2}});
    // The infeasible run caps x2 at 2 although its lower bound is 3. In the feasible run the caps
    // are far above the common value 3 and have no effect.
    solver.SetColUpperBound(2, feasible ? 1e20 : 2.0);
    solver.SetColUpperBound(0, feasible ? 1e20 : 1.0);
    testing::internal::CaptureStdout();
    // The result is stored and compared after the capture has ended, so that a failure message
    // from gtest can't end up in the captured text.
    const HRESULT result = solver.Solve();
    const std::string written = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, feasible ? S_OK : E_FAIL);
    EXPECT_EQ(written, "");
  }
}

TEST(IntproCbcSolver, AColumnInNoRowKeepsItsPlaceInTheSolution)
{
  VyrQelIntproCbcSolver solver(4, 1);
  // Columns 2 and 3 appear in no row and rest at their lower bounds 7 and 1, while the row lifts
  // x0 to the 6 of x1.
  LoadEqualities(solver, {2.0, 6.0, 7.0, 1.0}, {{0, 1}});
  ASSERT_EQ(solver.Solve(), S_OK);
  EXPECT_EQ(Solution(solver), (std::vector<int>{6, 6, 7, 1}));
}

TEST(IntproCbcSolver, RowsOutsideTheProgramAreRefused)
{
  VyrQelIntproCbcSolver solver(3, 1);
  const double coefficients[] = {1.0, -1.0};
  const struct
  {
    const char* name;
    std::vector<int> columns;
  } cases[] = {{"past the last column", {0, 3}}, {"negative column", {-1, 1}}};
  // The columns are 0 to 2, so 3 is the first index past the end.
  for (const auto& [name, columns] : cases)
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(solver.AddConstraintEqn(2, columns.data(), coefficients), E_INVALIDARG);
  }
  const int columns[] = {0, 1};
  EXPECT_EQ(solver.AddConstraintEqn(0, columns, coefficients), E_INVALIDARG);
  EXPECT_EQ(solver.AddConstraintEqn(2, nullptr, coefficients), E_INVALIDARG);
  // This row still fits after four refused ones, so a refused row uses up none of the program's
  // room.
  ASSERT_EQ(solver.AddConstraintEqn(2, columns, coefficients), S_OK);
  EXPECT_EQ(solver.AddConstraintEqn(2, columns, coefficients), E_INVALIDARG) << "a second row in a one-row program";
  EXPECT_EQ(solver.Statistics(), S_OK);
}

TEST(IntproCbcSolver, AColumnNamedTwiceInARowIsOneTermWithTheCoefficientsSummed)
{
  // x0 + x1 - x0 - x2 = 0 says x1 = x2: with x1 >= 3 and x2 >= 5 the least cost is (2, 5, 5). Twice
  // +1 on x0 against x1 says 2 x0 = x1, which from x0 >= 2 gives (2, 4, 5).
  const struct
  {
    std::vector<int> columns;
    std::vector<double> coefficients;
    std::vector<int> solution;
  } cases[] = {{{0, 1, 0, 2}, {1.0, 1.0, -1.0, -1.0}, {2, 5, 5}}, {{0, 0, 1}, {1.0, 1.0, -1.0}, {2, 4, 5}}};
  for (const auto& [columns, coefficients, solution] : cases)
  {
    VyrQelIntproCbcSolver solver(3, 1);
    LoadEqualities(solver, {2.0, 3.0, 5.0}, {});
    ASSERT_EQ(solver.AddConstraintEqn(static_cast<int>(columns.size()), columns.data(), coefficients.data()), S_OK);
    // As the lower bound defaults to 0, this makes the row an equation. With the upper bound
    // alone, the first case would stop at (2, 3, 5).
    solver.SetRowUpperBound(0, 0.0);
    ASSERT_EQ(solver.Solve(), S_OK);
    EXPECT_EQ(Solution(solver), solution);
  }
}

TEST(IntproCbcSolver, AnEmptyProgramIsRefused)
{
  VyrQelIntproCbcSolver solver(0, 2);
  const int columns[] = {0};
  const double coefficients[] = {1.0};
  // Column 0 does not exist either, but having no columns at all is reported first, as
  // E_UNEXPECTED and not E_INVALIDARG.
  EXPECT_EQ(solver.AddConstraintEqn(1, columns, coefficients), E_UNEXPECTED);
  EXPECT_EQ(solver.Solve(), E_UNEXPECTED);
  EXPECT_EQ(solver.Statistics(), E_FAIL);
  EXPECT_EQ(solver.GetSolution(), nullptr);
  solver.SetObjective(0, 1.0);  // nowhere to write: ignored
  solver.SetRowUpperBound(5, 1.0);
}

TEST(IntproCbcSolver, StatisticsListTheProgramAndItsRows)
{
  VyrQelIntproCbcSolver solver(2, 1);
  LoadEqualities(solver, {4.0, 1.0}, {{0, 1}});
  // Column 1 gets no upper bound, so its default is listed. That number is wider than its field
  // and follows 40.0 without a space, as the expected text below shows.
  solver.SetColUpperBound(0, 40.0);
  const PrintCapture capture;
  ASSERT_EQ(solver.Statistics(), S_OK);
  const std::string text = capture.Text();
  // The pieces are looked for one by one, so their order and any text between them are not
  // checked.
  for (const char* expected :
       {"\n\nIntpro Solver Statistics:\n1 Rows, 2 Columns\n", "Variable lower bounds:\n       4.0       1.0\n",
        "Variable upper bounds:\n      40.0100000000000000000000.0\n\n", "Sparse Matrix:\nRow 0 Indices:     0    1\n",
        "Row 0 Elements:  1.0 -1.0\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
}
