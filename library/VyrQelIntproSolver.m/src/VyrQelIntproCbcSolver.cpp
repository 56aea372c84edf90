#include "VyrQelIntproCbcSolver.h"

#include <CoinPackedMatrix.hpp>

VyrQelIntproCbcSolver::VyrQelIntproCbcSolver(int columns, int rows) : _Columns(columns), _Rows(rows)
{
  VYR_NOT_YET("partition hex: integer solver");
}

VyrQelIntproCbcSolver::~VyrQelIntproCbcSolver() = default;

void VyrQelIntproCbcSolver::SetObjective(int, double)
{
  VYR_NOT_YET("partition hex: integer solver");
}

void VyrQelIntproCbcSolver::SetColLowerBound(int, double)
{
  VYR_NOT_YET("partition hex: integer solver");
}

void VyrQelIntproCbcSolver::SetColUpperBound(int, double)
{
  VYR_NOT_YET("partition hex: integer solver");
}

void VyrQelIntproCbcSolver::SetRowLowerBound(int, double)
{
  VYR_NOT_YET("partition hex: integer solver");
}

void VyrQelIntproCbcSolver::SetRowUpperBound(int, double)
{
  VYR_NOT_YET("partition hex: integer solver");
}

HRESULT VyrQelIntproCbcSolver::AddConstraintEqn(int, const int*, const double*)
{
  return VYR_NOT_YET("partition hex: integer solver");
}

HRESULT VyrQelIntproCbcSolver::Solve()
{
  return VYR_NOT_YET("partition hex: integer solver");
}

const int* VyrQelIntproCbcSolver::GetSolution() const
{
  VYR_NOT_YET("partition hex: integer solver");
  return nullptr;
}

HRESULT VyrQelIntproCbcSolver::Statistics() const
{
  return VYR_NOT_YET("partition hex: integer solver");
}
