#include "VyrQelIntproEquationSystem.h"

#include "VyrQelIntproCbcSolver.h"
#include "VyrQelIntproEquation.h"

VyrQelIntproEquationSystem::VyrQelIntproEquationSystem(VyrQelPHMSeedBalancer* balancer) : _Balancer(balancer) {}

HRESULT VyrQelIntproEquationSystem::AddEquation(VyrQelIntproEquation*, int)
{
  return VYR_NOT_YET("partition hex: integer program");
}

VyrQelIntproEquationSystem::~VyrQelIntproEquationSystem()
{
  for (void* equation : _Equations)
    delete static_cast<VyrQelIntproEquation*>(equation);
}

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
  return VYR_NOT_YET("partition hex: integer program");
}

HRESULT VyrQelIntproEquationSystem::AssignColumns()
{
  return VYR_NOT_YET("partition hex: integer program");
}

HRESULT VyrQelIntproEquationSystem::LoadRows()
{
  return VYR_NOT_YET("partition hex: integer program");
}

HRESULT VyrQelIntproEquationSystem::Solve()
{
  return VYR_NOT_YET("partition hex: integer program");
}

HRESULT VyrQelIntproEquationSystem::PrintStatistics()
{
  return VYR_NOT_YET("partition hex: integer program");
}
