// The solver's self-test: three samples whose answers are known and one program read from a file.
#include "VyrQelIntproCoinTestbed.h"

#include <CbcModel.hpp>
#include <CoinError.hpp>
#include <CoinPackedMatrix.hpp>
#include <CoinPackedVector.hpp>
#include <OsiCbcSolverInterface.hpp>
#include <OsiClpSolverInterface.hpp>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace
{
constexpr double kExpectedTolerance = 1e-5;  // of the samples' published optima
constexpr double kValueTolerance = 1e-6;     // a solver value this close to a number is that number
constexpr double kLpReadTolerance = 1e-5;
constexpr double kFileModelSeconds = 60.0;
constexpr double kZeroValue = 1e-10;  // columns below this are not listed

// The tolerance is absolute, not relative to the size of the number. A value that is not a number
// is near nothing, because the comparison is then false.
bool Near(double value, double expected, double tolerance = kValueTolerance)
{
  return std::fabs(value - expected) <= tolerance;
}

// A folder of its own under the system's temporary folder for the files the samples write, removed
// with everything in it at the end of the sample. The samples' files have fixed names: written into
// the host's working directory they would overwrite a user's file of the same name.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // The six X's are a template that mkdtemp overwrites in place with a unique ending while it
    // makes the folder, so the string has to be writable. If that fails, _path stays empty and
    // IsMade tells the sample.
    std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / "vyrqel-intpro-XXXXXX").string();
    if (mkdtemp(pattern.data()))
      _path = pattern;
  }
  ~ScratchFolder()
  {
    // The overload with an error code reports a failed removal without throwing, which matters in
    // a destructor.
    std::error_code error;
    if (!_path.empty())
      std::filesystem::remove_all(_path, error);
  }
  // Two objects with the same path would both remove the folder, the first while the other still
  // uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool IsMade() const { return !_path.empty(); }
  // The path of a file in the folder, without the extension the solver's writers add.
  std::string File(const char* stem) const { return (_path / stem).string(); }

private:
  std::filesystem::path _path;
};

// The array needs a value for each column of the solver. Integer columns are marked i and the
// others c, and negative values are listed too because the size is what counts.
void PrintNonZeroColumns(const OsiSolverInterface& solver, const double* values)
{
  for (int i = 0; i < solver.getNumCols(); i++)
  {
    if (std::fabs(values[i]) > kZeroValue)
      std::printf(solver.isInteger(i) ? "i %d has value %g\n" : "c %d has value %g\n", i, values[i]);
  }
}

// Branch and bound on a copy of the solver, printing the solver's progress at level 1.
void PrepareModel(CbcModel& model)
{
  model.setLogLevel(1);
  // The model works on its own clone of the solver it was made from, so the hint has to go to the
  // model's solver.
  model.solver()->setHintParam(OsiDoReducePrint, true, OsiHintTry);
}
}  // namespace

namespace VyrQelIntproCoinTestbed
{
// Tries test.lp first and test.mps after it, both relative to the working directory, and solves
// the first that can be read. Success means that the search ran to its end without proving the
// problem infeasible; no particular answer is expected.
HRESULT IntproFromFile()
{
  std::printf("\n\n\nReading from file test.lp\n");
  OsiClpSolverInterface solver;
  bool readLp = false;
  // The reader can report bad input by throwing a CoinError. Caught here, it counts as a file that
  // was not read, so the MPS file still gets its turn and nothing is thrown at the caller.
  try
  {
    readLp = solver.readLp("test.lp", kLpReadTolerance) == 0;
  }
  catch (const CoinError&)
  {
    readLp = false;
  }
  if (!readLp)
  {
    std::printf("Cannot read test.lp.\n");
    std::printf("Reading from file test.mps\n");
    // A file that cannot be opened answers a negative count: it is no more a model than one with errors.
    const int errors = solver.readMps("test", "mps");
    if (errors != 0)
    {
      std::printf("%d errors reading MPS file.\n", errors);
      return VYR_FAIL("the test problem file could not be read");
    }
  }

  CbcModel model(solver);
  // The limit must be set before the search starts. The failure text below names 60 seconds
  // literally, so the two have to be changed together.
  model.setDblParam(CbcModel::CbcMaximumSeconds, kFileModelSeconds);
  PrepareModel(model);
  model.branchAndBound();

  // Status 0 means that the search finished, which includes finishing with proof that there is no
  // solution. Infeasibility therefore needs its own test afterwards.
  if (model.status() != 0)
  {
    std::printf("Intpro FAILED, due to 60 sec timeout or other problems\n\n");
    return VYR_FAIL("branch and bound on the file's problem timed out or stopped");
  }
  if (model.isProvenInfeasible())
  {
    std::printf("Solution is proven NOT feasible.\n\n");
    return VYR_FAIL("the file's problem is proven infeasible");
  }
  std::printf(model.isProvenOptimal() ? "Solution is proven optimal.\n" : "Solution is NOT proven optimal.\n");
  std::printf("Final Objective Value = %g\n", model.getObjValue());
  if (const double* values = model.solver()->getColSolution())
    PrintNonZeroColumns(*model.solver(), values);
  std::printf("\n\n");
  return S_OK;
}

// x0 earns 1 for each unit of the row and x1 only 0.5, so x0 is taken as large as it can be.
// Without integrality that is x0 = 3.9; with it x0 = 3, which leaves x1 = (3.9 - 3) / 2 = 0.45 and
// an objective of 3.45, the values tested below.
HRESULT TestSampleMain()
{
  std::printf("\n\n\nStart Testing Intpro - Sample Main\n");

  // Maximise x0 + x1 with x0 + 2 x1 <= 3.9 and x0 integer.
  const CoinBigIndex starts[] = {0, 1, 2};
  // The matrix is given by columns: entries starts[j] up to starts[j + 1] - 1 belong to column j.
  // Both columns have one entry, in row 0, with the coefficients 1 and 2.
  const int rows[] = {0, 0};
  const double elements[] = {1.0, 2.0};
  const double columnLower[] = {0.0, 0.0};
  const double columnUpper[] = {10.0, 10.0};
  const double objective[] = {1.0, 1.0};
  const double rowLower[] = {0.0};
  const double rowUpper[] = {3.9};
  OsiClpSolverInterface solver;
  solver.loadProblem(2, 1, starts, rows, elements, columnLower, columnUpper, objective, rowLower, rowUpper);
  // A sense of -1 makes the solver maximise; its default is to minimise.
  solver.setObjSense(-1.0);
  solver.setInteger(0);

  CbcModel model(solver);
  model.branchAndBound();
  if (!model.isProvenOptimal())
  {
    std::printf("Solution is NOT proven optimal.\n");
    return VYR_FAIL("the main sample's solution is not proven optimal");
  }
  // The pointer refers to the model's own storage, so it is read while the model is alive and not
  // freed here.
  const double* values = model.bestSolution();
  if (!values)
    values = model.solver()->getColSolution();
  std::printf("Solution is proven optimal.\n");
  std::printf("Final Objective Value = %g\n", model.getObjValue());
  std::printf("Solution %g %g\n", values[0], values[1]);
  if (Near(model.getObjValue(), 3.45, kExpectedTolerance) && Near(values[0], 3.0, kExpectedTolerance) &&
      Near(values[1], 0.45, kExpectedTolerance))
  {
    std::printf("Intpro succeeded in finding the expected solution.\n");
    return S_OK;
  }
  std::printf("Intpro failed to find the expected solution!!\n");
  return VYR_FAIL("the main sample's solution is not the expected one");
}

// Adding the two rows gives 3 x0 + 3 x1 <= 6, so the sum is at most 2. It is reached at x0 = x1 =
// 1, where both rows are tight and the objective is -2. No column is integer, so the linear
// relaxation already gives the answer.
HRESULT TestSampleTutorial()
{
  std::cout << std::endl << std::endl << "Start testing with sample tutorial ..." << std::endl;
  const ScratchFolder folder;

  // Minimise -x0 - x1 with x0 + 2 x1 <= 3 and 2 x0 + x1 <= 3.
  OsiCbcSolverInterface solver;
  const double infinity = solver.getInfinity();
  // The matrix is ordered by rows, and its two columns are fixed before the rows are appended so
  // that the indices 0 and 1 have their place.
  CoinPackedMatrix matrix(false, 0, 0);
  matrix.setDimensions(0, 2);
  const int columns[] = {0, 1};
  const double firstRow[] = {1.0, 2.0};
  const double secondRow[] = {2.0, 1.0};
  matrix.appendRow(CoinPackedVector(2, columns, firstRow));
  matrix.appendRow(CoinPackedVector(2, columns, secondRow));
  const double objective[] = {-1.0, -1.0};
  const double columnLower[] = {0.0, 0.0};
  const double columnUpper[] = {infinity, infinity};
  const double rowLower[] = {-infinity, -infinity};
  const double rowUpper[] = {3.0, 3.0};
  solver.loadProblem(matrix, columnLower, columnUpper, objective, rowLower, rowUpper);
  // Nothing here reads the file back, so without a folder only the writing is skipped and the
  // solve goes on.
  if (folder.IsMade())
    solver.writeMps(folder.File("tutorial").c_str(), "mps");

  solver.branchAndBound();
  if (!solver.isProvenOptimal())
  {
    // The apostrophe is the single byte 0x92 of the hosts' single-byte console text, not a UTF-8 sequence.
    std::cout << "Didn\x92t find optimal solution." << std::endl;
    return VYR_FAIL("the tutorial's solution is not proven optimal");
  }
  const double* values = solver.getColSolution();
  std::cout << "Found optimal solution!" << std::endl;
  std::cout << "Objective value is " << solver.getObjValue() << std::endl;
  std::cout << "1st value is " << values[0] << std::endl;
  std::cout << "2nd value is " << values[1] << std::endl;
  if (!Near(values[0], 1.0) || !Near(values[1], 1.0))
  {
    std::cout << "The solution is unexpected." << std::endl;
    return VYR_FAIL("the tutorial's solution is not the expected one");
  }
  return S_OK;
}

// Solves the problem from memory, then once more from the file written before the first solve, and
// holds both results to the same validation. The second pass shows that bounds, coefficients and
// integer marks survive the round trip.
HRESULT TestSampleExmip1()
{
  std::printf("\n\n\nStart Testing Intpro - Sample Exmip1\n");
  const ScratchFolder folder;
  // Unlike the tutorial, this sample depends on its file for the second solve, so it cannot go on
  // without a folder.
  if (!folder.IsMade())
    return VYR_FAIL("no scratch folder for the written problem");

  // The exmip1 sample: 5 rows, 8 columns, columns 2 and 3 integer.
  const CoinBigIndex starts[] = {0, 2, 4, 6, 8, 10, 11, 12, 14};
  // The nine starts bound eight columns. Column 0 has entries 0 and 1, which are 3.0 in row 0 and
  // 5.6 in row 4; column 7 has entries 12 and 13, which are -1.0 in row 0 and 1.9 in row 4.
  const int rows[] = {0, 4, 0, 1, 1, 2, 0, 3, 0, 4, 2, 3, 0, 4};
  const double elements[] = {3.0, 5.6, 1.0, 2.0, 1.1, 1.0, -2.0, 2.8, -1.0, 1.0, 1.0, -1.2, -1.0, 1.9};
  const double columnLower[] = {2.5, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0};
  const double columnUpper[] = {DBL_MAX, 4.1, 1.0, 1.0, 4.0, DBL_MAX, DBL_MAX, 4.3};
  const double objective[] = {1.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, -1.0};
  // DBL_MAX, with either sign, means that there is no bound on that side. Row 2 has 4.0 as both
  // bounds and so is an equation.
  const double rowLower[] = {2.5, -DBL_MAX, 4.0, 1.8, 3.0};
  const double rowUpper[] = {DBL_MAX, 2.1, 4.0, 5.0, 15.0};

  OsiClpSolverInterface solver;
  solver.loadProblem(8, 5, starts, rows, elements, columnLower, columnUpper, objective, rowLower, rowUpper);
  solver.setInteger(2);
  solver.setInteger(3);

  // The file is written after the integer columns are marked; otherwise the problem read back
  // would be a purely linear one. The same path without its extension serves the writer and the
  // reader.
  const std::string written = folder.File("exmip1-out");
  solver.writeMps(written.c_str(), "mps");
  std::printf("File exmip1-out.mps is written.\n");

  std::printf("\nStart presolve...\n");
  solver.initialSolve();
  {
    // The block ends this model's life before the problem is read back, so the two solves share no
    // model.
    CbcModel model(solver);
    PrepareModel(model);
    std::printf("\nStart branch and bound...\n");
    model.branchAndBound();
    if (FAILED(ValidateResultsExmip1(model)))
      return VYR_FAIL("the exmip1 results are not valid");
  }

  std::printf("\n\nRead back the previously written file exmip1-out.mps, and resolve the Intpro problem (without "
              "presolve)...\n");
  OsiClpSolverInterface readBack;
  const int errors = readBack.readMps(written.c_str(), "mps");
  if (errors != 0)
  {
    std::printf("%d errors reading MPS file.\n", errors);
    return VYR_FAIL("the written exmip1 problem could not be read back");
  }
  CbcModel model(readBack);
  PrepareModel(model);
  std::printf("\nStart branch and bound...\n");
  model.branchAndBound();
  return FAILED(ValidateResultsExmip1(model)) ? E_FAIL : S_OK;
}

// Checks a finished model in three steps: proven optimal, feasible, and with the expected
// objective. The rows and bounds are written out by hand instead of being asked of the solver, so
// a change to the sample's arrays must be repeated here.
HRESULT ValidateResultsExmip1(CbcModel& model)
{
  const double* x = model.bestSolution();
  if (!model.isProvenOptimal() || !x)
  {
    std::printf("Solution is NOT proven optimal.\n");
    return VYR_FAIL("the exmip1 solution is not proven optimal");
  }
  std::printf("Solution is proven optimal.\n");
  std::printf("Final Objective Value = %g\n", model.getObjValue());
  PrintNonZeroColumns(*model.solver(), x);

  const auto atLeast = [](double value, double lower) { return value >= lower - kValueTolerance; };
  const auto within = [&](double value, double lower, double upper) {
    return atLeast(value, lower) && value <= upper + kValueTolerance;
  };
  // Columns 2 and 3 are integers between 0 and 1. The solver may return a value such as 0.9999999,
  // so they are compared within the tolerance.
  const auto binary = [](double value) { return Near(value, 0.0) || Near(value, 1.0); };
  // The bounds need their tolerance because the optimum lies on some of them. With x0 = 2.5, x4 =
  // 0.5 and x7 = 0.5 / 1.9, the last row gives 14 + 0.5 + 0.5 = 15, exactly its upper bound, and
  // rounding could put it just above.
  const bool feasible = atLeast(3.0 * x[0] + x[1] - 2.0 * x[3] - x[4] - x[7], 2.5) &&
                        2.0 * x[1] + 1.1 * x[2] <= 2.1 + kValueTolerance && Near(x[2] + x[5], 4.0) &&
                        within(2.8 * x[3] - 1.2 * x[6], 1.8, 5.0) &&
                        within(5.6 * x[0] + x[4] + 1.9 * x[7], 3.0, 15.0) && atLeast(x[0], 2.5) &&
                        within(x[1], 0.0, 4.1) && binary(x[2]) && binary(x[3]) && within(x[4], 0.5, 4.0) &&
                        atLeast(x[5], 0.0) && atLeast(x[6], 0.0) && within(x[7], 0.0, 4.3);
  if (!feasible)
  {
    std::printf("The solution is NOT feasible!!\n");
    return VYR_FAIL("the exmip1 solution is not feasible");
  }
  std::printf("The solution is confirmed to be feasible.\n");
  // The objective is x0 + 2 x4 - x7 = 2.5 + 1 - 0.263158 = 3.236842. The expected number has only
  // five decimals and differs from that by about 2e-6, so the default tolerance of 1e-6 would
  // reject a correct result.
  if (Near(model.getObjValue(), 3.23684, kExpectedTolerance))
  {
    std::printf("The expected optimal value is found.\n");
    return S_OK;
  }
  std::printf("Failed to find the expected optimal value!!\n");
  return VYR_FAIL("the exmip1 optimal value is not the expected one");
}
}  // namespace VyrQelIntproCoinTestbed
