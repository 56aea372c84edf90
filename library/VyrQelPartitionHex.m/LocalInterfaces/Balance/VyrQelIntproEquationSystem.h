// The equations of the interval model and the integer program built from them: one column per host
// variable, one row per equation, solved by the integer solver.
#pragma once

#include <memory>
#include <vector>

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

class VyrQelIntproCbcSolver;
class VyrQelIntproEquation;
class VyrQelPHMSeedBalancer;

class VyrQelIntproEquationSystem
{
public:
  explicit VyrQelIntproEquationSystem(VyrQelPHMSeedBalancer* balancer);
  virtual ~VyrQelIntproEquationSystem();

  VyrQelIntproEquationSystem(const VyrQelIntproEquationSystem&) = delete;
  VyrQelIntproEquationSystem& operator=(const VyrQelIntproEquationSystem&) = delete;

  // S_OK when taken; 1 when rejected as null or duplicate, and the caller then deletes it;
  // E_INVALIDARG for a null equation. Duplicates are looked for from equation `first` on.
  HRESULT AddEquation(VyrQelIntproEquation* equation, int first);
  // Appends without tests.
  void AppendEquation(VyrQelIntproEquation* equation);
  int GetNumberOfEquations() const;

  HRESULT BuildAndSolve();
  HRESULT AssignColumns();
  HRESULT LoadRows();
  HRESULT Solve();
  HRESULT PrintStatistics();

private:
  VyrQelPHMSeedBalancer* _Balancer = nullptr;  // not owned
  std::unique_ptr<VyrQelIntproCbcSolver> _Solver;
  VyrQelArrayOfPtr _Equations;  // owns its VyrQelIntproEquation entries
  int _Columns = 0;
  std::vector<int> _ColumnToVariable;
};
