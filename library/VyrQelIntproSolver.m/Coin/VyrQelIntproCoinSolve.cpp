// The module's solve of an integer program over COIN-OR's branch and cut, and its entry.
#include "VyrQelIntproCoinModule.h"
#include "VyrQelIntproCoinTestbed.h"

#include <CbcModel.hpp>
#include <CoinPackedMatrix.hpp>
#include <CoinPackedVector.hpp>
#include <OsiCbcSolverInterface.hpp>
#include <memory>

namespace
{
// Keeps the solver's own log off the standard output, which carries the host's results.
void SilenceSolver(OsiSolverInterface& solver)
{
  solver.setHintParam(OsiDoReducePrint, true, OsiHintTry);
  solver.messageHandler()->setLogLevel(0);
}

class CoinSolve final : public VyrQelIntproCoinSolve
{
public:
  VyrQelIntproCoinOutcome Relax(const VyrQelIntproCoinProgram& program, bool quiet,
                                const double*& values) override
  {
    values = nullptr;
    if (!_solver.getModelPtr())
      return VyrQelIntproCoinOutcome::NoModel;
    if (quiet)
    {
      SilenceSolver(_solver);
      _solver.getModelPtr()->setLogLevel(0);
      if (_solver.getRealSolverPtr())
        SilenceSolver(*_solver.getRealSolverPtr());
    }

    // The dimensions are fixed before the rows, so that a column that no row names still has its
    // place; rows that were sized for but never given stay empty, within their bounds.
    CoinPackedMatrix matrix(false, 0.0, 0.0);
    matrix.setDimensions(0, program.columns);
    for (int r = 0; r < program.givenRows; r++)
    {
      const int start = program.rowStarts[r];
      const CoinPackedVector row(program.rowStarts[r + 1] - start, program.rowColumns + start,
                                 program.rowCoefficients + start, false);
      matrix.appendRow(row);
    }
    if (matrix.getNumRows() < program.rows)
      matrix.setDimensions(program.rows, program.columns);
    _solver.loadProblem(matrix, program.columnLower, program.columnUpper, program.objective, program.rowLower,
                        program.rowUpper);
    for (int i = 0; i < program.columns; i++)
      _solver.setInteger(i);
    _solver.initialSolve();

    if (_solver.getModelPtr()->isProvenInfeasible() || !_solver.isProvenOptimal())
      return VyrQelIntproCoinOutcome::NotOptimal;
    values = _solver.getColSolution();
    return VyrQelIntproCoinOutcome::Optimal;
  }

  VyrQelIntproCoinOutcome BranchAndBound(double seconds, bool quiet, const double*& values) override
  {
    values = nullptr;
    _model = std::make_unique<CbcModel>(_solver);
    if (quiet)
    {
      _model->setLogLevel(0);
      if (!_model->solver())
        return VyrQelIntproCoinOutcome::NoSolver;
      SilenceSolver(*_model->solver());
    }
    _model->setDblParam(CbcModel::CbcMaximumSeconds, seconds);
    _model->branchAndBound(0);

    if (_model->isProvenInfeasible() || !_model->isProvenOptimal())
      return VyrQelIntproCoinOutcome::NotOptimal;
    if (_model->solver())
      values = _model->solver()->getColSolution();
    return VyrQelIntproCoinOutcome::Optimal;
  }

private:
  OsiCbcSolverInterface _solver;
  std::unique_ptr<CbcModel> _model;  // made from the relaxed solver
};

VyrQelIntproCoinSolve* MakeSolve() { return new CoinSolve; }

constexpr VyrQelIntproCoinEntries kEntries{
    MakeSolve,
    VyrQelIntproCoinTestbed::IntproFromFile,
    VyrQelIntproCoinTestbed::TestSampleExmip1,
    VyrQelIntproCoinTestbed::TestSampleMain,
    VyrQelIntproCoinTestbed::TestSampleTutorial,
    VyrQelIntproCoinTestbed::ValidateResultsExmip1,
};
}  // namespace

extern "C" const VyrQelIntproCoinEntries* VyrQelIntproCoinGetEntries() { return &kEntries; }
