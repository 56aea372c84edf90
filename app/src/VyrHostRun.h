// One run of vyrqel, as a CAD/CAE host makes a mesh: it reads the body, makes a mesh part on it with
// the mesher feature of the command and its rules, asks the feature for its mesher through the object
// model, calls `Mesh`, rates the elements and writes the grid.
//
// Everything is refused before any work when it cannot succeed: an output that cannot be written, a
// part that cannot be read or holds nothing of the dimension asked, a size that would not fit in
// memory, a setting that no rule takes.
#pragma once

#include "VyrHostOptions.h"
#include "VyrResult.h"

#include <functional>
#include <iosfwd>
#include <string>

// Exit codes of the program.
enum VyrHostExit : int
{
  kExitMeshed = 0,
  kExitMeshFailed = 1,
  kExitRefused = 2,
  kExitInterrupted = 130,
};

// Loads the meshing library, as a host loads a module: its registrations enter the object model's
// dictionary. E_FAIL with the loader's message when it cannot be loaded.
HRESULT VyrHostLoadLibrary(std::string& message);

// Runs a request of the library as the host's request guard does, and keeps the text of a fatal
// error, an exhausted memory or another exception in `fatal` for the report.
HRESULT VyrHostGuarded(const std::function<HRESULT()>& request, std::string& fatal);

// Runs the options; the summary goes to `out`, the errors to `err`. Returns the exit code.
int VyrHostRun(const VyrHostOptions& options, std::ostream& out, std::ostream& err);

// The name of a result code ("E_NOTIMPL"), or its value in hexadecimal.
std::string VyrHostResultName(HRESULT hr);

// The number of elements that a mesh of `size` would have on `measure` (an area for surfaces, a
// length for beams), in quadrangles for the quadrangle shapes and in triangles for the others, and
// whether it fits in the memory that is free.
double VyrHostEstimateElements(VyrHostCommand command, double measure, double size,
                               VyrHostShape shape = VyrHostShape::Triangles);
bool VyrHostFitsInMemory(double elements, double& availableBytes);
