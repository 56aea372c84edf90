/*
 * Reads a STEP part, runs the chosen geometry checks on it and prints each finding as the library
 * dumps it. The options are first turned into a table of checks; the part then becomes a path, the
 * checkers load it once, and the operators run on it in the order of the table. What the library
 * prints is captured throughout, so the text must be taken at the right moments to keep traces and
 * dumps apart. A failing check ends the run as refused, even if earlier checks have already
 * printed findings.
 */
#include "VyrHostCheckGeometry.h"

#include "VyrBody.h"
#include "VyrDevLog.h"
#include "VyrHostRun.h"
#include "VyrQelGeomChkOperator.h"
#include "VyrQelGeomChkResult.h"
#include "VyrQelGeomChkResultIter.h"
#include "VyrQelGeometryCheckers.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelTraceServices.h"
#include "VyrStepReader.h"
#include "VyrTrace.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// The print channel, taken over for the run: the library's traces and dumps are captured, so that
// the dumps can be printed in their place and the traces only with --verbose. Given back as it was.
class PrintTaken
{
public:
  // The former state is read in the initialiser, before the body switches the channel on; the
  // destructor needs it.
  PrintTaken() : _wasActive(VyrQelTraceServices::_Print->IsActive())
  {
    VyrQelTraceServices::_Print->SetActive(true);
    VyrQelTraceServices::_Print->StartCapture();
  }
  // Also runs when the function leaves early. Text that was captured but not taken is dropped, not
  // printed.
  ~PrintTaken()
  {
    VyrQelTraceServices::_Print->ClearCapture();
    VyrQelTraceServices::_Print->WriteToStandardOutput();
    VyrQelTraceServices::_Print->SetActive(_wasActive);
  }
  PrintTaken(const PrintTaken&) = delete;
  PrintTaken& operator=(const PrintTaken&) = delete;

  // What was printed since the last call.
  std::string Take()
  {
    std::string text = VyrQelTraceServices::_Print->GetCapture();
    VyrQelTraceServices::_Print->ClearCapture();
    return text;
  }

private:
  bool _wasActive;
};

// One row of the table. The getter is a member pointer because the table is filled before the
// checkers exist; it is called on them only when the row's turn comes.
struct Check
{
  const char* title;
  VyrQelGeomChkOperator* (VyrQelGeometryCheckers::*get)();
  const char* parameter;  // null for none
  double value;
};

std::string Number(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
}  // namespace

int VyrHostCheckGeometry(const VyrHostOptions& options, std::ostream& out, std::ostream& err)
{
  const auto start = std::chrono::steady_clock::now();
  auto refuse = [&err](const std::string& line) {
    err << "vyrqel: " << line << "\n";
    return kExitRefused;
  };
  std::string message;
  VyrBody_var body;
  std::vector<std::string> warnings;
  if (FAILED(VyrStepReader::Read(options.Input.c_str(), body, &message, &warnings)) || !body)
    return refuse(options.Input + ": " + message);
  for (const std::string& warning : warnings)
    err << "vyrqel: warning: " << options.Input << ": " << warning << "\n";
  if (options.Verbose)
    VyrDevLog::OpenFile("/dev/stderr");

  // An angle or a ratio of zero or less leaves its check out. The order here is the order of the
  // report.
  std::vector<Check> checks;
  if (options.CheckNonManifold)
    checks.push_back({"non-manifold edges", &VyrQelGeometryCheckers::GetNonManifoldOperator, nullptr, 0.0});
  if (options.LimitAngle > 0.0)
    checks.push_back({"small angles between faces", &VyrQelGeometryCheckers::GetSmallFacesAngleOperator,
                      "LimitAngle", options.LimitAngle});
  if (options.InclusionRatio > 0.0)
    checks.push_back({"small pieces", &VyrQelGeometryCheckers::GetInclusionsOperator, "VolumeRatio",
                      options.InclusionRatio});

  int found = 0;
  std::string failure;
  PrintTaken print;
  std::string fatal;
  const HRESULT ran = VyrHostGuarded(
      [&]() -> HRESULT {
        VyrQelPath* path = nullptr;
        if (FAILED(VyrQelPathFactory::BuildFromObject(body.Get(), path)) || !path)
        {
          failure = "the part cannot be designated as a support";
          return E_FAIL;
        }
        VyrQelListOfPath paths;
        paths.Append(path);
        // Gives up this function's own reference; from here on the path is reached through the
        // list only.
        path->Release();
        VyrQelGeometryCheckers checkers;
        const HRESULT loaded = checkers.Initialize(&paths);
        if (options.Verbose)
          out << print.Take();
        if (FAILED(loaded))
        {
          failure = "its geometry cannot be loaded for the checks (" + VyrHostResultName(loaded) + ")";
          return loaded;
        }
        for (const Check& check : checks)
        {
          VyrQelGeomChkOperator* checkOperator = (checkers.*check.get)();
          // A getter may return null, which is treated as a failed check. The parameter has to be
          // set before Run, and each step is skipped once one has failed.
          HRESULT hr = checkOperator ? S_OK : E_FAIL;
          if (SUCCEEDED(hr) && check.parameter)
            hr = checkOperator->SetDoubleAttribute(check.parameter, check.value);
          if (SUCCEEDED(hr))
            hr = checkOperator->Run();
          if (options.Verbose)
            out << print.Take();
          if (FAILED(hr))
          {
            failure = std::string("the check of ") + check.title + " failed (" + VyrHostResultName(hr) + ")";
            return hr;
          }
          out << "Check of " << check.title;
          if (check.parameter)
            out << " (" << check.parameter << " " << Number(check.value) << ")";
          out << ": " << checkOperator->GetResultCount() << " found\n";
          found += checkOperator->GetResultCount();
          // Throws away what is still captured, such as the traces of Run without --verbose, so
          // that the first Take in the loop holds the first dump and nothing else.
          print.Take();
          VyrQelGeomChkResultIter results(checkOperator);
          while (VyrQelGeomChkResult* result = results.NextResult())
          {
            result->Dump();
            out << print.Take();
          }
          out << "\n";
        }
        return S_OK;
      },
      fatal);
  // `fatal` is filled by the guard and comes first. Otherwise `failure` says which step went
  // wrong, and the bare result name is the last resort.
  if (!fatal.empty())
    return refuse(options.Input + ": " + fatal);
  if (FAILED(ran))
    return refuse(options.Input + ": " + (failure.empty() ? VyrHostResultName(ran) : failure));

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char line[96];
  std::snprintf(line, sizeof line, "Checked in %.3f s\n", seconds);
  out << line;
  // Findings are summed over the checks: 2, 0 and 1 make 3, which returns kExitMeshFailed although
  // the run itself succeeded.
  return found > 0 ? kExitMeshFailed : kExitMeshed;
}
