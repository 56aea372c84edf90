/*
 * Collects the balance equations between element counts and has an integer solver change the
 * counts so that each equation comes to zero. A term is a signed variable number, so 4, -7, -9
 * says that count 4 equals count 7 plus count 9. BuildAndSolve lets the constraint builders fill
 * the list, stops if the present counts already fit, and otherwise runs AssignColumns and then
 * Solve, which loads the rows through LoadRows. The variables belong to the balancer's variable
 * set, where the solved counts are written back; the equations belong to this system.
 */
#include "VyrQelIntproEquationSystem.h"

#include "VyrQelIntproCbcSolver.h"
#include "VyrQelIntproEquation.h"
#include "VyrQelIntproEdgeVariable.h"
#include "VyrQelIntproLateralVariable.h"
#include "VyrQelIntproMidpointConstraints.h"
#include "VyrQelIntproSweepMappedConstraints.h"
#include "VyrQelIntproVariable.h"
#include "VyrQelIntproVariableSet.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMSeedBalancer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
const VyrSwitch intproDebug("VyrQelIntproDebug");

using BoundKind = VyrQelIntproVariable::BoundKind;

constexpr int kMinimumRoom = 10;  // equations reserved whatever the techniques

// Objective weights: a value moves where it costs least, existing meshes last, user seeds before
// them, and free edges that stand for many merged edges after those that stand for few.
constexpr double kFixedWeight = 100000.0;
constexpr double kUserWeight = 1000.0;
constexpr double kFixedRange = 5.0;   // upper bound over the value of a meshed or user-seeded count
constexpr double kFreeRange = 10.0;   // of a free count
constexpr double kOffsetUpperBound = 1000.0;

VyrTrace& Print()
{
  return *VyrQelTraceServices::_Print;
}

// Positions in an equation start at 1, those of the returned vector at 0.
std::vector<int> TermsOf(const VyrQelIntproEquation& equation)
{
  std::vector<int> terms(equation.GetNumberOfTerms());
  for (int i = 0; i < equation.GetNumberOfTerms(); i++)
    equation.GetTerm(i + 1, terms[i]);
  return terms;
}

// Null: the terms pair off into (t, -t). A term met twice with the same sign before it pairs is a
// broken equation.
HRESULT IsNull(const VyrQelIntproEquation& equation, bool& null)
{
  null = false;
  const std::vector<int> terms = TermsOf(equation);
  if (terms.empty())
    return E_UNEXPECTED;
  // Cheap exit: terms that cancel in pairs have sum 0 and an even count. The reverse does not
  // hold: 3, 5, -2, -6 passes this test and is only turned down by the pairing below.
  if (equation.GetSum() != 0 || terms.size() % 2 != 0)
    return S_OK;
  std::vector<bool> paired(terms.size(), false);
  // Each unpaired term looks ahead for its opposite. For 3, -5, 5, -3 the first term pairs with
  // the fourth and the second with the third, so the equation is null; for 3, 3, -3, -3 the second
  // 3 is met before any -3 and the call fails.
  for (std::size_t i = 0; i < terms.size(); i++)
  {
    if (paired[i])
      continue;
    bool found = false;
    for (std::size_t j = i + 1; j < terms.size() && !found; j++)
    {
      if (paired[j])
        continue;
      if (terms[j] == terms[i])
        return E_UNEXPECTED;
      if (terms[j] == -terms[i])
      {
        paired[i] = paired[j] = true;
        found = true;
      }
    }
    if (!found)
      return S_OK;
  }
  null = true;
  return S_OK;
}

// The same equation, or the same one negated as a whole.
bool IsDuplicate(const VyrQelIntproEquation& existing, const VyrQelIntproEquation& added)
{
  // The sums are compared without sign because a negated equation has the opposite sum, while its
  // squares are unchanged.
  if (existing.GetNumberOfTerms() != added.GetNumberOfTerms() || std::abs(existing.GetSum()) != std::abs(added.GetSum()) ||
      existing.GetSumOfSquares() != added.GetSumOfSquares())
    return false;
  const std::vector<int> old = TermsOf(existing);
  bool same = true;
  bool negated = true;
  // Both readings are followed in one pass. Against 1, 2, -3 the added equation -1, -2, 3 loses
  // "same" at its first term but keeps "negated" to the end, so it is a duplicate.
  for (const int term : TermsOf(added))
  {
    same = same && std::find(old.begin(), old.end(), term) != old.end();
    negated = negated && std::find(old.begin(), old.end(), -term) != old.end();
    if (!same && !negated)
      return false;
  }
  return true;
}

VyrQelIntproEquation* EquationAt(const VyrQelArrayOfPtr& equations, int position)
{
  return static_cast<VyrQelIntproEquation*>(equations[position]);
}

// Tells the counts whose cost and range depend on their bound kind from the other variables, which
// Solve lets move at no cost.
bool IsEdgeOrLateral(const VyrQelIntproVariable* variable)
{
  return dynamic_cast<const VyrQelIntproEdgeVariable*>(variable) ||
         dynamic_cast<const VyrQelIntproLateralVariable*>(variable);
}
}  // namespace

VyrQelIntproEquationSystem::VyrQelIntproEquationSystem(VyrQelPHMSeedBalancer* balancer) : _Balancer(balancer) {}

VyrQelIntproEquationSystem::~VyrQelIntproEquationSystem()
{
  // The list holds untyped pointers, so each one is cast back to its type before it is deleted.
  for (VyrQelIntproEquation* equation : VyrTyped<VyrQelIntproEquation>(_Equations))
    delete equation;
}

// Ownership passes to the system only with S_OK. With 1 (null or duplicate equation) or a failure
// the equation is not stored and stays with the caller.
HRESULT VyrQelIntproEquationSystem::AddEquation(VyrQelIntproEquation* equation, int first)
{
  if (!equation)
    return E_INVALIDARG;
  bool null = false;
  VYR_TRY(IsNull(*equation, null));
  if (null)
  {
    if (intproDebug.IsOn())
      Print().TraPrint("Intpro Warning: A NULL eqn is detected and eliminated.\n");
    return 1;
  }
  // The first `first` equations are left out of the comparison: with 4 the search starts at
  // position 5. A negative value counts as 0.
  for (int position = std::max(first, 0) + 1; position <= _Equations.Size(); position++)
  {
    if (IsDuplicate(*EquationAt(_Equations, position), *equation))
    {
      if (intproDebug.IsOn())
        Print().TraPrint("Intpro Warning: A duplicated eqn is detected and eliminated.\n");
      return 1;
    }
  }
  return FAILED(_Equations.Append(equation)) ? E_OUTOFMEMORY : S_OK;
}

// Stores without the null and duplicate tests of AddEquation; the destructor deletes the equation
// all the same.
void VyrQelIntproEquationSystem::AppendEquation(VyrQelIntproEquation* equation)
{
  _Equations.Append(equation);
}

int VyrQelIntproEquationSystem::GetNumberOfEquations() const
{
  return _Equations.Size();
}

HRESULT VyrQelIntproEquationSystem::BuildAndSolve()
{
  if (!_Balancer)
    return E_UNEXPECTED;
  VyrQelIntproVariableSet& variables = _Balancer->GetVariables();

  // Only an estimate of the room needed. With 12 mapped, one sweep of 8 guides and one midpoint
  // volume of 12 edge wires it reserves 12 + 4 + 12 = 28 places.
  int guides = 0;
  int logicalEdges = 0;
  for (VyrQelMsbMeshableVol* technique : VyrTyped<VyrQelMsbMeshableVol>(variables.GetVolumes()))
  {
    if (technique->IsSweep())
      guides += static_cast<VyrQelMsbSweepVol*>(technique)->GetGuides().Size();
    else if (technique->IsMidpoint())
      logicalEdges += static_cast<VyrQelMsbStructuredVol*>(technique)->GetNumberOfEdgeWires();
  }
  _Equations.Reserve(std::max(kMinimumRoom, variables.GetNumberOfMapped() + guides / 2 + logicalEdges));

  if (variables.GetNumberOfMidpoints() > 0)
  {
    VyrQelIntproMidpointConstraints midpoint(*this, *_Balancer);
    VYR_TRY(midpoint.Build());
    if (intproDebug.IsOn())
      Print().TraPrint("Intpro: Number of midpoint constraint equations = %d\n", _Equations.Size());
  }
  if (variables.GetNumberOfSweeps() > 0 || variables.GetNumberOfMapped() > 0)
  {
    VyrQelIntproSweepMappedConstraints sweepMapped(*this, *_Balancer);
    VYR_TRY(sweepMapped.Build());
  }
  if (intproDebug.IsOn())
    Print().TraPrint("Intpro: Total number of constraint equations = %d\n", _Equations.Size());
  if (_Equations.IsEmpty())
    return S_OK;

  // Tries the present counts in each equation. With counts 6, 2 and 4 the terms 4, -7, -9 give 6 -
  // 2 - 4 = 0; with 7 in place of 6 they give 1 and the solver is needed. The loop goes on after
  // an unbalanced equation, so a term without a host is still found.
  bool balanced = true;
  for (VyrQelIntproEquation* item : VyrTyped<VyrQelIntproEquation>(_Equations))
  {
    int sum = 0;
    for (const int term : TermsOf(*item))
    {
      const VyrQelIntproVariable* host = variables.GetHost(std::abs(term));
      if (!host)
        return E_UNEXPECTED;
      sum += term > 0 ? host->GetBoundValue() : -host->GetBoundValue();
    }
    balanced = balanced && sum == 0;
  }
  // Leaves before any column is assigned, so no count changes and no solver is created by this
  // call.
  if (balanced)
  {
    if (intproDebug.IsOn())
      Print().TraPrint("Intpro Warning: All constraints are already balanced by PreSolve; intpro is not invoked.\n");
    return S_OK;
  }
  VYR_TRY(AssignColumns());
  return Solve();
}

// Gives a solver column to each variable that occurs in an equation, numbered from 0 in order of
// first appearance. The equations 5, -2, -8 and 5, -9 give variable 5 column 0, variable 2 column
// 1, variable 8 column 2 and variable 9 column 3. Must run after the last equation is added and
// before Solve.
HRESULT VyrQelIntproEquationSystem::AssignColumns()
{
  if (!_Balancer)
    return E_UNEXPECTED;
  VyrQelIntproVariableSet& variables = _Balancer->GetVariables();
  // Clears the columns of an earlier run; -1 means that the variable is in no equation.
  for (int index = 1; index <= variables.GetNumberOfVariables(); index++)
    variables.GetVariable(index)->SetFinalID(-1);
  _Columns = 0;
  for (VyrQelIntproEquation* item : VyrTyped<VyrQelIntproEquation>(_Equations))
  {
    for (const int term : TermsOf(*item))
    {
      VyrQelIntproVariable* variable = variables.GetVariable(std::abs(term));
      // Only hosts may get a column, so builders have to write host numbers in their terms; a
      // merged variable here fails the whole balance.
      if (!variable || !variable->IsHost())
        return E_UNEXPECTED;
      if (variable->GetFinalID() < 0)
        variable->SetFinalID(_Columns++);
    }
  }
  // The way back from column to variable number, which Solve needs to read the solution. Variable
  // numbers start at 1, so 0 is free to mean none.
  _ColumnToVariable.assign(_Columns, 0);
  for (int index = 1; index <= variables.GetNumberOfVariables(); index++)
  {
    const int column = variables.GetVariable(index)->GetFinalID();
    if (column >= 0 && column < _Columns)
      _ColumnToVariable[column] = index;
  }
  return S_OK;
}

// Turns each equation into a solver row with coefficients 1 and -1. It needs the columns of
// AssignColumns and the solver that Solve creates.
HRESULT VyrQelIntproEquationSystem::LoadRows()
{
  if (!_Solver || !_Balancer)
    return E_UNEXPECTED;
  VyrQelIntproVariableSet& variables = _Balancer->GetVariables();
  for (int row = 0; row < _Equations.Size(); row++)
  {
    const std::vector<int> terms = TermsOf(*EquationAt(_Equations, row + 1));
    if (terms.empty())
      return E_UNEXPECTED;
    std::vector<int> columns;
    std::vector<double> coefficients;
    columns.reserve(terms.size());
    coefficients.reserve(terms.size());
    for (const int term : terms)
    {
      const VyrQelIntproVariable* variable = variables.GetVariable(std::abs(term));
      if (!variable || variable->GetFinalID() < 0)
        return E_UNEXPECTED;
      columns.push_back(variable->GetFinalID());
      coefficients.push_back(term > 0 ? 1.0 : -1.0);
    }
    VYR_TRY(_Solver->AddConstraintEqn(static_cast<int>(terms.size()), columns.data(), coefficients.data()));
    // Equal bounds of 0 make the row an equality. Rows count from 0 in the order they are added,
    // one less than the equation's position.
    _Solver->SetRowLowerBound(row, 0.0);
    _Solver->SetRowUpperBound(row, 0.0);
  }
  return S_OK;
}

HRESULT VyrQelIntproEquationSystem::Solve()
{
  if (_Columns < 1 || _Equations.IsEmpty())
    return S_OK;
  if (!_Balancer)
    return E_UNEXPECTED;
  VyrQelIntproVariableSet& variables = _Balancer->GetVariables();
  // Kept as a member after the call so that PrintStatistics can still ask it for its figures.
  _Solver = std::make_unique<VyrQelIntproCbcSolver>(_Columns, _Equations.Size());

  for (int column = 0; column < _Columns; column++)
  {
    const VyrQelIntproVariable* variable = variables.GetVariable(_ColumnToVariable[column]);
    if (!variable)
      return E_UNEXPECTED;
    const double value = variable->GetBoundValue();
    double objective = 0.0;
    // These defaults stay for variables that are neither edge nor lateral: no cost, and an upper
    // bound of 1000.
    double upper = kOffsetUpperBound;
    if (IsEdgeOrLateral(variable))
    {
      // For a present count of 4, a fully fixed variable may go up to 20 at weight 100000, a
      // highly fixed one up to 20 at weight 1000, and a free one with 3 parasites up to 40 at
      // weight 1 + 3 = 4.
      switch (variable->GetBoundKind())
      {
        case BoundKind::FullyFixed:
          objective = kFixedWeight;
          upper = kFixedRange * value;
          break;
        case BoundKind::HighlyFixed:
          objective = kUserWeight;
          upper = kFixedRange * value;
          break;
        case BoundKind::Free:
          objective = 1.0 + (variable->GetParasites() ? variable->GetParasites()->Size() : 0);
          upper = kFreeRange * value;
          break;
      }
    }
    _Solver->SetObjective(column, objective);
    // The present count is the lower bound, so balancing can raise a count but not reduce it.
    _Solver->SetColLowerBound(column, value);
    _Solver->SetColUpperBound(column, upper);
  }

  VYR_TRY(LoadRows());
  VYR_TRY(_Solver->Solve());

  const int* solution = _Solver->GetSolution();
  if (!solution)
    return E_UNEXPECTED;
  int modified = 0;
  for (int column = 0; column < _Columns; column++)
  {
    VyrQelIntproVariable* variable = variables.GetVariable(_ColumnToVariable[column]);
    const int value = solution[column];
    // Only changed counts are written back. The pointer needs no test here because the first loop
    // has already checked the same columns.
    if (value == variable->GetBoundValue())
      continue;
    modified++;
    if (intproDebug.IsOn())
    {
      // Printed before the new value is stored, while the old one can still be read. The number
      // shown is the column; PrintStatistics lists the variable behind each column.
      Print().TraPrint("Intpro variable %d: changed from %d to %d\n", column, variable->GetBoundValue(), value);
      if (variable->GetBoundKind() == BoundKind::HighlyFixed)
        Print().TraPrint("Intpro Warning: User seeds are violated.\n");
      else if (variable->GetBoundKind() == BoundKind::FullyFixed)
        Print().TraPrint("Intpro Warning: Existing meshes cannot be matched.\n");
    }
    variable->SetBoundValue(value);
  }
  if (intproDebug.IsOn())
    Print().TraPrint("Number of final variables modified by Intpro Solution = %d\n", modified);
  return S_OK;
}

HRESULT VyrQelIntproEquationSystem::PrintStatistics()
{
  VyrTrace& print = Print();
  print.TraPrint("\n\nIntpro Equation Statistics:\n");
  print.TraPrint("Num constraint equations = %d\n", _Equations.Size());
  print.TraPrint("Max size of constraint equations array = %d\n", _Equations.Capacity());
  int largest = 0;
  int terms = 0;
  for (int position = 1; position <= _Equations.Size(); position++)
  {
    const std::vector<int> equation = TermsOf(*EquationAt(_Equations, position));
    print.TraPrint("Equation %d : ", position);
    for (const int term : equation)
      print.TraPrint("%d ", term);
    print.TraPrint("\n");
    largest = std::max(largest, static_cast<int>(equation.size()));
    terms += static_cast<int>(equation.size());
  }
  print.TraPrint("Max num of variables per equation = %d\n", largest);
  // An empty system has no average; the test avoids dividing by zero.
  if (!_Equations.IsEmpty())
    print.TraPrint("Average num of variables per equation = %5.1f\n", static_cast<double>(terms) / _Equations.Size());
  print.TraPrint("\nNum active variables = %d\n", _Columns);
  for (int column = 0; column < static_cast<int>(_ColumnToVariable.size()); column++)
    print.TraPrint("Final ID %d: %d\n", column, _ColumnToVariable[column]);
  print.TraPrint("\n\n");
  // There is no solver when the counts were balanced from the start or no equation was built.
  if (_Solver)
    return _Solver->Statistics();
  return S_OK;
}
