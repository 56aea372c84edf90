// COIN-OR's branch and cut, in a loadable module of its own, libVyrQelIntproCoin.so, which alone
// links it. Branch and cut brings a dozen libraries with it (its linear solver, its cut generators,
// LAPACK, BLAS and the Fortran runtime), about 3 MB resident once loaded and bound; loaded the first
// time an integer program is solved or the solver's self-test runs, they cost nothing to a run that
// never balances seeds.
//
// The library loads the module beside itself, finds the entry by its name and calls it once for the
// table of what the module does. Nothing but the module sees a COIN-OR header.
#pragma once

#include "VyrResult.h"

class CbcModel;

// An integer program as the solver reads it: columns with their objective and bounds, and rows with
// their bounds. The first `givenRows` rows have their columns and coefficients at rowStarts[r] to
// rowStarts[r + 1] of rowColumns and rowCoefficients, in the order they were given; the rows after
// them are empty. Columns and rows count from 0.
struct VyrQelIntproCoinProgram
{
  int columns = 0;
  int rows = 0;
  int givenRows = 0;
  const double* objective = nullptr;
  const double* columnLower = nullptr;
  const double* columnUpper = nullptr;
  const double* rowLower = nullptr;
  const double* rowUpper = nullptr;
  const int* rowStarts = nullptr;  // givenRows + 1 entries
  const int* rowColumns = nullptr;
  const double* rowCoefficients = nullptr;
};

enum class VyrQelIntproCoinOutcome : int {
  Optimal,     // proven optimal and not proven infeasible; the values may still be missing
  NotOptimal,  // no proven optimum
  NoModel,     // the linear solver has no model to load the program into
  NoSolver,    // branch and bound has no solver to silence
};

// One solve of one program: its linear relaxation, then, when that gives no integral answer, branch
// and bound from the relaxed solver. The values handed back live as long as the solve.
class VyrQelIntproCoinSolve
{
public:
  virtual ~VyrQelIntproCoinSolve() = default;

  // Loads the program with every column integer and solves its relaxation. `quiet` keeps the
  // solvers' own logs off.
  virtual VyrQelIntproCoinOutcome Relax(const VyrQelIntproCoinProgram& program, bool quiet,
                                        const double*& values) = 0;
  // Branch and bound on the relaxed solver, for at most `seconds`.
  virtual VyrQelIntproCoinOutcome BranchAndBound(double seconds, bool quiet, const double*& values) = 0;
};

// What the module does: a solve made with `new` (the caller deletes it), and the parts of the
// solver's self-test.
struct VyrQelIntproCoinEntries
{
  VyrQelIntproCoinSolve* (*MakeSolve)();
  HRESULT (*IntproFromFile)();
  HRESULT (*TestSampleExmip1)();
  HRESULT (*TestSampleMain)();
  HRESULT (*TestSampleTutorial)();
  HRESULT (*ValidateResultsExmip1)(CbcModel& model);
};

// The file name of the module, which lies beside the library, and the name of its entry.
inline constexpr char kVyrQelIntproCoinModule[] = "libVyrQelIntproCoin.so";
inline constexpr char kVyrQelIntproCoinEntry[] = "VyrQelIntproCoinGetEntries";

extern "C" const VyrQelIntproCoinEntries* VyrQelIntproCoinGetEntries();
using VyrQelIntproCoinEntry = decltype(&VyrQelIntproCoinGetEntries);

// The module's entries, loaded on the first call; null when the module cannot be loaded. The path
// that the module is loaded from.
const VyrQelIntproCoinEntries* VyrQelIntproCoin();
const char* VyrQelIntproCoinPath();
