/*
 * Runs the checks asked for on a set of finished meshes and reports their counters and zones, with
 * the findings written to a grid if an output is named. VyrHostCheck guards one CheckRun, which
 * opens the output, loads each argument into a manager of its own, then passes the same managers
 * and paths to one checker after another. The checkers leave their marks on the elements
 * themselves, so the duplicate and interference steps copy the marks into cell arrays before a
 * later check can change them. A refusal writes its message, discards the output and ends the run.
 */
#include "VyrHostCheck.h"

#include "VyrDevLog.h"
#include "VyrHostOutput.h"
#include "VyrHostRun.h"
#include "VyrHostVtuReader.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelDuplicateElementChecker.h"
#include "VyrQelDuplicateNodeChecker.h"
#include "VyrQelElement.h"
#include "VyrQelFreeEdgeChecker.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelPenetrationChecker.h"
#include "VyrQelPenetrationCleaner.h"
#include "VyrQelPenetrationZone.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// The order is the severity: Worse compares the numeric values, so a new outcome must be inserted
// at its rank.
enum class Outcome {
  Clean,    // the check found nothing
  Found,    // findings were listed
  Refused,  // bad input, or a check the library cannot run: the message is written
};

// Found (1) with Clean (0) stays Found, so a later check without findings does not erase those of
// an earlier one.
Outcome Worse(Outcome a, Outcome b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }

// Decides by the extension alone, in any letter case: "Plate.STP" is a STEP part, and whatever
// does not match goes to the VTU reader.
bool IsStep(const std::string& file)
{
  std::string lower = file;
  // The parameter is an unsigned char because std::tolower is undefined for the negative values
  // that a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.ends_with(".step") || lower.ends_with(".stp");
}

// "parts/plate.v2.vtu" gives "plate.v2": only the last extension is cut. A name whose only dot
// comes first, such as ".vtu", is kept whole rather than cut to nothing.
std::string Stem(const std::string& file)
{
  const std::size_t slash = file.rfind('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string BoxText(const VyrMathBox& box)
{
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0, z0 = 0.0, z1 = 0.0;
  box.GetLimits(x0, x1, y0, y1, z0, z1);
  char text[256];
  std::snprintf(text, sizeof text, "[%.6g, %.6g] x [%.6g, %.6g] x [%.6g, %.6g] mm", x0, x1, y0, y1, z0, z1);
  return text;
}

// One mesh of the check: its manager and part, and the path that places the manager.
struct Input
{
  std::string argument;
  std::string file;
  double offset[3] = {0.0, 0.0, 0.0};
  bool placed = false;
  // The run gives back one reference each on the manager, the part and the path in ~CheckRun. They
  // may still be null when loading stopped early.
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelPath* path = nullptr;
  std::unique_ptr<VyrMathTransformation> placement;  // null where the mesh lies as it is
};

// The steps of one `vyrqel check`.
class CheckRun
{
public:
  CheckRun(const VyrHostOptions& options, std::ostream& out, std::ostream& err)
      : _options(options),
        _out(out),
        _err(err)
  {}
  // The order matters: the list lets go of the paths before they are released, and each path is
  // released before the manager it was built on.
  ~CheckRun()
  {
    _paths.RemoveAll();
    for (Input& input : _inputs)
    {
      if (input.path)
        input.path->Release();
      if (input.part)
        input.part->Release();
      if (input.manager)
        input.manager->Release();
    }
  }
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // Returns the exit code. The checks run in a fixed order and the worst outcome is kept; once one
  // is refused the later ones are skipped, and neither the time nor the grid is written.
  int Run()
  {
    const auto start = std::chrono::steady_clock::now();
    // Opened before any mesh is loaded, so that an output that cannot be opened is refused before
    // the long work.
    if (!_options.Output.empty() && FAILED(_output.Open(_options.Output, _message)))
      return Refuse(_message);
    if (!LoadInputs())
      return kExitRefused;
    if (_options.Verbose)
    {
      VyrQelTraceServices::_Print->SetActive(true);
      VyrDevLog::OpenFile("/dev/stderr");
    }

    Outcome outcome = Outcome::Clean;
    if (_options.CheckElements)
      outcome = Worse(outcome, DuplicateElements());
    // A negative tolerance or clearance means that the check was not asked for, while zero is a
    // valid value and runs it. The thickness counts only above zero.
    if (_options.NodeTolerance >= 0.0 && outcome != Outcome::Refused)
      outcome = Worse(outcome, DuplicateNodes());
    if (_options.CheckFreeEdges && outcome != Outcome::Refused)
      outcome = Worse(outcome, FreeEdges());
    if ((_options.Clearance >= 0.0 || _options.Thickness > 0.0) && outcome != Outcome::Refused)
      outcome = Worse(outcome, Interferences());
    if (outcome == Outcome::Refused)
      return kExitRefused;

    // Taken before the grid is written: the time covers the loading, with the meshing of STEP
    // parts, and the checks, but not the output.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[64];
    std::snprintf(line, sizeof line, "%-16s %.2f s\n", "time", seconds);
    _out << line;
    if (!_options.Output.empty())
    {
      if (!Write())
        return kExitRefused;
      _out << "written          " << _options.Output << "\n";
    }
    return outcome == Outcome::Found ? kExitMeshFailed : kExitMeshed;
  }

private:
  // Refuse, Fail and Stop do the same work and differ only in what they hand back for the caller
  // to return: an exit code, false or Outcome::Refused. A caller that gets one of these must not
  // write the message again.
  int Refuse(const std::string& line)
  {
    _output.Discard();
    _err << "vyrqel: " << line << "\n";
    return kExitRefused;
  }
  bool Fail(const std::string& line)
  {
    Refuse(line);
    return false;
  }
  Outcome Stop(const std::string& line)
  {
    Refuse(line);
    return Outcome::Refused;
  }

  // Every mesh into a part of a manager of its own, and the managers' placed paths.
  bool LoadInputs()
  {
    for (const std::string& argument : _options.CheckInputs)
    {
      // This reference holds for one turn of the loop only, as the next emplace_back may move the
      // inputs. What must last longer is kept by pointer in _managers and _paths.
      Input& input = _inputs.emplace_back();
      input.argument = argument;
      if (!VyrHostSplitPlacement(argument, input.file, input.offset, input.placed, _message))
        return Fail(argument + ": " + _message);
      VyrQelMeshManagerServices::CreateManager(input.manager);
      // "plate.vtu@0,0,10" is named "plate@0,0,10", and the same argument given again
      // "plate@0,0,10 #2". The same file at another offset needs no rank, since the offset is part
      // of the name.
      std::string name =
          input.placed ? Stem(input.file) + "@" + argument.substr(argument.rfind('@') + 1) : Stem(input.file);
      // The same mesh given twice: its parts are told apart by their rank.
      int same = 0;
      // The input just added is already in the list, so it is left out of its own count.
      for (const Input& other : _inputs)
        same += &other != &input && other.argument == argument;
      if (same > 0)
        name += " #" + std::to_string(same + 1);
      const HRESULT read = IsStep(input.file)
                               ? MeshStep(input, name)
                               : VyrHostReadVtu(input.file, input.manager, name, input.part, _message);
      if (FAILED(read))
        return Fail(input.file + ": " + _message);
      input.path = new VyrQelPath({input.manager});
      if (input.placed)
      {
        // On the heap, so that its address survives the growth of _inputs; Write later passes that
        // same address to the output.
        input.placement = std::make_unique<VyrMathTransformation>(VyrMathVector(input.offset));
        input.path->SetTransformation(*input.placement);
      }
      _paths.Append(input.path);
      _managers.push_back(input.manager);
    }
    return true;
  }

  // A STEP part meshed as `surface` meshes it, through a grid in a folder of our own.
  HRESULT MeshStep(Input& input, const std::string& name)
  {
    if (_options.Size <= 0.0)
    {
      _message = "a STEP part is meshed before it is checked: --size is needed";
      return E_FAIL;
    }
    // mkdtemp replaces the six X in place, so this must be a writable array. The folder is new for
    // each call, so two checks running at once do not overwrite each other's grid.
    char folder[] = "/tmp/vyrqel-check-XXXXXX";
    if (!mkdtemp(folder))
    {
      _message = "no temporary folder for its mesh";
      return E_FAIL;
    }
    // Only these four options are set: the rest keep their defaults, whatever was given to
    // `check`.
    VyrHostOptions surface;
    surface.Command = VyrHostCommand::Surface;
    surface.Input = input.file;
    surface.Size = _options.Size;
    surface.Output = std::string(folder) + "/mesh.vtu";
    std::ostringstream summary;
    std::ostringstream errors;
    const int code = VyrHostRun(surface, summary, errors);
    HRESULT hr = E_FAIL;
    // A mesh reported as failed is read as well: whether there is a grid to check is decided by
    // the read, not by the exit code.
    if (code == kExitMeshed || code == kExitMeshFailed)
      hr = VyrHostReadVtu(surface.Output, input.manager, name, input.part, _message);
    if (FAILED(hr))
    {
      const std::string reason = errors.str();
      // Only the first line of the errors is kept, since the message is printed as one line.
      // Without a newline find gives npos, and substr takes the whole text.
      _message = reason.empty() ? "it could not be meshed" : reason.substr(0, reason.find('\n'));
    }
    // rmdir removes only an empty folder, so the grid has to go first.
    std::remove(surface.Output.c_str());
    rmdir(folder);
    return hr;
  }

  void Counters(const VyrQelDuplicateChecker& checker)
  {
    const std::pair<const char*, int> counters[] = {
        {"NbDuplicateObjectsGlobal", checker.GetNbDuplicateObjectsGlobal()},
        {"NbDuplicateObjectsInShow", checker.GetNbDuplicateObjectsInShow()},
        {"NbDuplicateSubsetsGlobal", checker.GetNbDuplicateSubsetsGlobal()},
        {"NbDuplicateSubsetsInShow", checker.GetNbDuplicateSubsetsInShow()}};
    // A line at a time, each in a buffer that holds the name and any count.
    for (const auto& [name, count] : counters)
    {
      char line[64];
      std::snprintf(line, sizeof line, "  %-26s %d\n", name, count);
      _out << line;
    }
  }

  // The zones of a duplicate checker with their summaries, rows of three strings as they come.
  void Zones(VyrQelDuplicateChecker& checker)
  {
    int nbZones = 0;
    VyrMathBox** boxes = nullptr;
    int nbInfos = 0;
    VyrListValVyrUnicodeString* infos = nullptr;
    checker.BuildZones(nbZones, boxes);
    checker.BuildInfos(nbInfos, infos);
    for (int k = 0; k < nbZones; ++k)
    {
      _out << "  zone " << k + 1 << "  " << BoxText(*boxes[k]) << "\n";
      // There may be fewer summaries than zones; the zones beyond them are printed with their box
      // alone.
      if (k >= nbInfos)
        continue;
      const VyrListValVyrUnicodeString& rows = infos[k];
      // The list counts from 1 and is read in full triples: with 7 strings r is 1, then 4, and at
      // r = 7 the test 9 <= 7 ends the loop, so the seventh is not printed.
      for (int r = 1; r + 2 <= rows.Size(); r += 3)
        _out << "    " << rows[r].Str() << " | " << rows[r + 1].Str() << " | " << rows[r + 2].Str() << "\n";
    }
    delete[] boxes;
    delete[] infos;
  }

  // The elements that the last check marked with interference 1, into the "duplicate" array.
  void KeepDuplicateMarks()
  {
    // Marks add up over the runs: an element marked by the element check or by the node check ends
    // as 1 in the same array. The values of earlier runs are not cleared.
    for (const Input& input : _inputs)
      for (VyrQelElement* element : VyrQelMeshElementIter(input.manager->GetMesh()))
        if (element->GetInterference() == 1)
          _duplicate.values[element] = 1;
  }

  // The part common to both duplicate checks. The checker must come fully set up, its distance
  // included, since Init is the first thing called on it.
  Outcome RunDuplicates(VyrQelDuplicateChecker& checker, const char* title)
  {
    const HRESULT initialised = checker.Init();
    if (FAILED(initialised))
      return Stop(std::string(title) + ": the check cannot start (" + VyrHostResultName(initialised) + ")");
    // Init can succeed with a code other than S_OK. Check is then skipped, and as S_FALSE is not a
    // failure the report still goes out with the counters as Init left them.
    const HRESULT checked = initialised == S_OK ? checker.Check() : S_FALSE;
    if (FAILED(checked))
      return Stop(std::string(title) + ": the check failed (" + VyrHostResultName(checked) + ")");
    _out << title << "\n";
    Counters(checker);
    Zones(checker);
    KeepDuplicateMarks();
    // The verdict rests on the global count of subsets, not on the InShow counts or the number of
    // zones.
    return checker.GetNbDuplicateSubsetsGlobal() > 0 ? Outcome::Found : Outcome::Clean;
  }

  Outcome DuplicateElements()
  {
    VyrQelDuplicateElementChecker checker(static_cast<int>(_managers.size()), _managers.data(), &_paths);
    return RunDuplicates(checker, "duplicate elements");
  }

  Outcome DuplicateNodes()
  {
    VyrQelDuplicateNodeChecker checker(static_cast<int>(_managers.size()), _managers.data(), &_paths);
    checker.SetDistance(_options.NodeTolerance);
    char title[64];
    std::snprintf(title, sizeof title, "duplicate nodes (tolerance %g mm)", _options.NodeTolerance);
    return RunDuplicates(checker, title);
  }

  // Uses one checker per input, on that input's path alone, so an edge is judged within its own
  // mesh: another mesh touching it does not make it less free.
  Outcome FreeEdges()
  {
    Outcome outcome = Outcome::Clean;
    _out << "free edges\n";
    for (const Input& input : _inputs)
    {
      VyrQelFreeEdgeChecker checker(input.path, nullptr);
      int nbEdges = 0;
      VyrQelFreeEdge* edges = nullptr;
      float* coordinates = nullptr;
      HRESULT hr = checker.GetFreeEdges(nbEdges, edges, coordinates, 0);
      int nbBoxes = 0;
      int nbComponents = 0;
      VyrMathBox** boxes = nullptr;
      if (SUCCEEDED(hr))
        hr = checker.GetComponents(nbEdges, edges, nbBoxes, boxes, nbComponents);
      if (FAILED(hr))
      {
        delete[] edges;
        return Stop("free edges of " + input.argument + ": the check failed (" + VyrHostResultName(hr) + ")");
      }
      char line[160];
      std::snprintf(line, sizeof line, "  %s: %d free edges in %d components\n", input.argument.c_str(),
                    nbEdges, nbComponents);
      _out << line;
      for (int c = 0; c < nbBoxes; ++c)
      {
        // Components are numbered from 0 like the boxes, but zones are printed from 1: the edges
        // whose component is 0 are counted under zone 1.
        int count = 0;
        for (int e = 0; e < nbEdges; ++e)
          count += edges[e].component == c;
        _out << "  zone " << c + 1 << "  " << BoxText(*boxes[c]) << "  " << count << " edges\n";
        delete boxes[c];
      }
      delete[] boxes;
      delete[] edges;
      if (nbEdges > 0)
        outcome = Outcome::Found;
    }
    return outcome;
  }

  // Clearance and thickness through the interference checker, then the cleaning when asked.
  Outcome Interferences()
  {
    VyrQelInterferenceChecker checker(static_cast<int>(_managers.size()), _managers.data(), &_paths);
    checker.SetVerboseMode(_options.Verbose ? 1 : 0);
    // The clearance may be negative here, when only a thickness was asked for; the distance is
    // then 0.
    checker.SetDistance(std::max(_options.Clearance, 0.0));
    if (_options.Thickness > 0.0)
    {
      checker.SetThicknessCheck(1);
      checker.SetThicknessValue(_options.Thickness);
    }
    const char* title =
        _options.Thickness > 0.0 ? "interferences (thickness of the shells)" : "interferences";
    // The interference checker reads the thickness findings from the marks that the penetration
    // check leaves and not from its result, so a check that cannot run would look clean: ask it
    // first, on nothing.
    if (_options.Thickness > 0.0 && PenetrationCheckMissing())
      return Stop(std::string(title) + ": the penetration check of the library is not built yet (E_NOTIMPL)");
    if (!checker.IsPossible() || checker.Initialize(0, nullptr) != 0)
      return Stop(std::string(title) + ": the check cannot start");
    HRESULT hr = checker.Check();
    if (hr == E_NOTIMPL)
      return Stop(std::string(title) +
                  ": a capability of the library that it needs is not built yet (E_NOTIMPL)");
    if (FAILED(hr))
      return Stop(std::string(title) + ": the check failed (" + VyrHostResultName(hr) + ")");
    if (_options.Clean)
    {
      VyrQelPenetrationCleaner cleaner;
      // The cleaner is given the checker itself, so it comes after a Check that succeeded, on the
      // same managers and distances.
      hr = cleaner.Clean(&checker);
      if (hr == E_NOTIMPL)
        return Stop("--clean: the penetration cleaning is not built yet (E_NOTIMPL)");
      if (FAILED(hr))
        return Stop("--clean: the cleaning failed (" + VyrHostResultName(hr) + ")");
      char line[64];
      std::snprintf(line, sizeof line, "cleaned in %d passes\n", cleaner.GetLastIteration());
      _out << line;
      // The counts of the last pass are those before its moves: report what is left now.
      checker.ResetComputation();
      hr = checker.Check();
      if (FAILED(hr))
        return Stop("--clean: the check after the cleaning failed (" + VyrHostResultName(hr) + ")");
    }

    _out << title << "\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-26s %d\n  %-26s %d\n  %-26s %d\n", "clearance elements",
                  checker.GetNbInterferenceElements(), "penetration elements",
                  checker.GetNbPenetrationElements(), "intersection elements",
                  checker.GetNbIntersectionElements());
    _out << line;
    int nbZones = 0;
    int nbBoxes = 0;
    double* boxes = nullptr;
    VyrMathBox** boxObjects = nullptr;
    // The caller owns all that BuildZones hands back: each box object is deleted once it is
    // printed, then both arrays, including the plain numbers that the report does not use.
    checker.BuildZones(nbZones, boxes, nbBoxes, boxObjects);
    for (int k = 0; k < nbBoxes; ++k)
    {
      _out << "  zone " << k + 1 << "  " << BoxText(*boxObjects[k]) << "\n";
      delete boxObjects[k];
    }
    delete[] boxObjects;
    delete[] boxes;
    // The mark is copied with its value, not reduced to 1 as for duplicates, so that different
    // marks stay distinct in the grid. After --clean these are the marks of the last check.
    for (const Input& input : _inputs)
      for (VyrQelElement* element : VyrQelMeshElementIter(input.manager->GetMesh()))
        if (element->GetInterference() != 0)
          _interference.values[element] = element->GetInterference();
    return checker.GetNbInterferenceElements() + checker.GetNbPenetrationElements() +
                       checker.GetNbIntersectionElements() >
                   0
               ? Outcome::Found
               : Outcome::Clean;
  }

  // Only E_NOTIMPL counts as missing. Any other result on the empty lists, a failure included,
  // lets the interference check go ahead and report for itself.
  static bool PenetrationCheckMissing()
  {
    const VyrQelListOfMeshPart parts;
    const VyrListPtrVyrMathTransformation placements;
    const VyrQelListOfFEEntities selection;
    int nbZones = 0;
    VyrQelPenetrationZone* zones = nullptr;
    const HRESULT hr =
        VyrQelPenetrationChecker::Compute(parts, placements, selection, 0.0, 0.0, 0.0, nbZones, zones);
    delete[] zones;
    return hr == E_NOTIMPL;
  }

  // Commits the parts in the order of the arguments, with a null placement for a mesh given
  // without an offset. Both arrays are passed even if their check did not run, and are then empty.
  bool Write()
  {
    std::vector<VyrHostPlacedPart> parts;
    for (const Input& input : _inputs)
      parts.push_back({input.part, input.placement.get()});
    const VyrHostCellArray arrays[] = {_interference, _duplicate};
    if (FAILED(_output.Commit(parts, _message, 0, arrays)))
      return Fail(_message);
    return true;
  }

  // References, not copies: the options and both streams must outlive the run.
  const VyrHostOptions& _options;
  std::ostream& _out;
  std::ostream& _err;
  std::string _message;
  VyrHostOutput _output;
  std::vector<Input> _inputs;
  // The managers of _inputs in the same order, side by side as the checkers' constructors take
  // them. They are not released through this list.
  std::vector<VyrIQelMeshManager*> _managers;
  VyrQelListOfPath _paths;
  VyrHostCellArray _interference{"interference", {}, 0};
  VyrHostCellArray _duplicate{"duplicate", {}, 0};
};
}  // namespace

// Without an "@" the whole input is the file, with a zero offset and `placed` false. On a
// malformed offset `file` is already set and `offset` may be partly filled, so neither is to be
// used.
bool VyrHostSplitPlacement(const std::string& input, std::string& file, double offset[3], bool& placed,
                           std::string& message)
{
  offset[0] = offset[1] = offset[2] = 0.0;
  placed = false;
  // Searched from the right, so a file name may itself hold an "@" as long as a placement follows
  // it.
  const std::size_t at = input.rfind('@');
  file = at == std::string::npos ? input : input.substr(0, at);
  if (at == std::string::npos)
    return true;
  const std::string text = input.substr(at + 1);
  const char* cursor = text.data();
  const char* end = text.data() + text.size();
  for (int k = 0; k < 3; ++k)
  {
    const auto [stop, error] = std::from_chars(cursor, end, offset[k]);
    const bool last = k == 2;
    // from_chars also reads "inf" and "nan", hence the test for finite values. The first two
    // numbers must end at a comma and the third at the end of the text: "0,0" fails at the second
    // number, "0,0,10mm" at the third.
    if (error != std::errc() || !std::isfinite(offset[k]) ||
        (last ? stop != end : stop == end || *stop != ','))
    {
      message = "the placement \"@" + text + "\" must be three numbers of millimetres, @dx,dy,dz";
      return false;
    }
    cursor = stop + 1;
  }
  placed = true;
  return true;
}

int VyrHostCheck(const VyrHostOptions& options, std::ostream& out, std::ostream& err)
{
  int code = kExitRefused;
  std::string fatal;
  // The run lives inside the guarded call, so its meshes are released before the result is looked
  // at. Refusals come back through `code` with their message already written; only a failure
  // caught by the guard is reported here.
  const HRESULT hr = VyrHostGuarded(
      [&] {
        CheckRun run(options, out, err);
        code = run.Run();
        return S_OK;
      },
      fatal);
  if (FAILED(hr))
  {
    err << "vyrqel: the check stopped: " << fatal << "\n";
    return kExitRefused;
  }
  return code;
}
