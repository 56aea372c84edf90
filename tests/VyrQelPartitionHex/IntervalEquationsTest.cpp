// The equations of the interval model: signed terms, and the system refusing equations that say
// nothing (every term cancelled) or that it already holds, as they are or negated as a whole.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelIntproEquation.h"
#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproVariableSet.h"
#include "VyrQelPHMSeedBalancer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Terms are checked with EXPECT because gtest's fatal assertions need a function that returns
// void; a refused term is reported and the loop goes on to the next.
std::unique_ptr<VyrQelIntproEquation> Equation(const std::vector<int>& terms)
{
  auto equation = std::make_unique<VyrQelIntproEquation>();
  for (const int term : terms)
    EXPECT_EQ(equation->AddTerm(term), S_OK);
  return equation;
}

// Offers an equation to the system; the system keeps it only when it answers S_OK.
HRESULT Offer(VyrQelIntproEquationSystem& system, const std::vector<int>& terms)
{
  std::unique_ptr<VyrQelIntproEquation> equation = Equation(terms);
  const HRESULT result = system.AddEquation(equation.get(), 0);
  // The test is for S_OK exactly, since the answer 1 given for a cancelled or duplicate equation
  // also counts as success under SUCCEEDED. Without the release, the unique_ptr would delete an
  // equation that the system still holds; on any other answer it deletes it here.
  if (result == S_OK)
    equation.release();
  return result;
}
}  // namespace

TEST(IntervalEquations, TermsAreSignedIndicesNeverZero)
{
  VyrQelIntproEquation equation;
  EXPECT_EQ(equation.AddTerm(0), E_UNEXPECTED);
  ASSERT_EQ(equation.AddTerm(3), S_OK);
  ASSERT_EQ(equation.AddTerm(-5), S_OK);
  EXPECT_EQ(equation.GetNumberOfTerms(), 2);
  // 3 - 5 = -2, and the squares give 9 + 25 = 34, whatever the signs.
  EXPECT_EQ(equation.GetSum(), -2);
  EXPECT_EQ(equation.GetSumOfSquares(), 34);
  int term = 0;
  // Terms are numbered from 1, so 2 is the last one here, and 0 and 3 lie just outside the range.
  EXPECT_EQ(equation.GetTerm(2, term), S_OK);
  EXPECT_EQ(term, -5);
  EXPECT_EQ(equation.GetTerm(0, term), E_FAIL);
  EXPECT_EQ(equation.GetTerm(3, term), E_FAIL);
}

TEST(IntervalEquations, NullAndDuplicateEquationsAreRejected)
{
  const int a = 1, b = 2, c = 3, d = 4;
  // Sums alone do not settle a case: {1, -2, 3, -4} and {1, 2, -3, -4} share the sum of squares
  // 30, but their sums are -2 and -4, so both are kept. {-1, 3, -2, 4} has the sum 4, the second
  // one negated as a whole.
  const struct
  {
    const char* name;
    std::vector<int> held;
    std::vector<int> offered;
    HRESULT result;
  } cases[] = {
      {"x - x cancels", {}, {a, -a}, 1},
      {"terms that pair off in any order", {}, {a, b, -a, -b}, 1},
      {"a term left over", {}, {a, b, -a, -c}, S_OK},
      {"the same terms in another order", {a, -c, b, -d}, {a, b, -c, -d}, 1},
      {"every term negated", {-a, c, -b, d}, {a, b, -c, -d}, 1},
      {"some terms negated", {a, -b, c, -d}, {a, b, -c, -d}, S_OK},
      {"another length", {a, -b}, {a, b, -c, -d}, S_OK},
      {"a term twice with one sign", {}, {a, a, -a, -a}, E_UNEXPECTED},
      {"no term", {}, {}, E_UNEXPECTED},
  };
  for (const auto& [name, held, offered, result] : cases)
  {
    SCOPED_TRACE(name);
    // A new system for each case, so that the count below covers only this case's equations.
    VyrQelIntproEquationSystem system(nullptr);
    if (!held.empty())
    {
      ASSERT_EQ(Offer(system, held), S_OK);
    }
    EXPECT_EQ(Offer(system, offered), result);
    EXPECT_EQ(system.GetNumberOfEquations(), static_cast<int>(!held.empty()) + (result == S_OK ? 1 : 0));
  }
  VyrQelIntproEquationSystem system(nullptr);
  EXPECT_EQ(system.AddEquation(nullptr, 0), E_INVALIDARG);
}

TEST(IntervalEquations, DuplicatesAreLookedForFromTheGivenEquationOn)
{
  VyrQelIntproEquationSystem system(nullptr);
  ASSERT_EQ(Offer(system, {1, -2}), S_OK);
  std::unique_ptr<VyrQelIntproEquation> again = Equation({1, -2});
  // The search starts at index 1, past the only equation held, at index 0, so the twin is
  // accepted.
  ASSERT_EQ(system.AddEquation(again.get(), 1), S_OK);
  again.release();
  EXPECT_EQ(system.GetNumberOfEquations(), 2);
}

TEST(IntervalVariables, AnEmptyModelHasNoVariableAndSolvesNothing)
{
  VyrQelArrayOfPtr volumes;
  VyrQelPHMSeedBalancer balancer(5.0, volumes, nullptr, false);
  VyrQelIntproVariableSet& variables = balancer.GetVariables();
  EXPECT_EQ(variables.CreateVariables(), E_FAIL);
  EXPECT_EQ(variables.GetVariable(1), nullptr);
  EXPECT_EQ(variables.GetHostIndex(1), -1);
  // Starts at 0 so that the -1 expected below proves that Merge wrote it.
  int host = 0;
  EXPECT_EQ(variables.Merge(2, 2, host, false), S_OK);
  EXPECT_EQ(host, -1);
  EXPECT_EQ(variables.Merge(1, 2, host, false), E_UNEXPECTED);
  EXPECT_EQ(variables.ReconcileMerged(), S_OK);

  VyrQelIntproEquationSystem system(&balancer);
  EXPECT_EQ(system.BuildAndSolve(), S_OK);
  EXPECT_EQ(system.GetNumberOfEquations(), 0);
}
