// The mesh file that vyrqel writes: a VTK XML unstructured grid (ParaView, meshio) of the elements
// of a mesh part, with two cell arrays, "domain" (the mesh domain the element lies in) and "quality"
// (0 good, 1 poor, 2 bad), and those a command adds.
//
// The file is written under a temporary name in the folder of the output and renamed into place
// only when it is complete, so that a failure or an interruption never harms an existing file.
#pragma once

#include "VyrResult.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

class VyrIQelMeshPart;
class VyrMathTransformation;
class VyrQelElement;

// A VTK cell type of the grid, the connectivity it stands for, and where VTK's node order differs
// from the mesh model's, the model's node at each VTK position (empty: the same order).
struct VyrHostVtkCell
{
  std::string_view connectivity;
  int vtk;
  std::span<const int> order;
};

// The cell type written for a connectivity name, or the one of a VTK type number; null for none.
const VyrHostVtkCell* VyrHostFindVtkCell(std::string_view connectivity);
const VyrHostVtkCell* VyrHostFindVtkCell(int vtk);

// A mesh part written with its placement in the assembly (null: where it lies).
struct VyrHostPlacedPart
{
  VyrIQelMeshPart* part;
  const VyrMathTransformation* placement;
  // Every element of the part is written, whatever the minimum dimension (a coating of a mesh).
  bool everyDimension = false;
};

// A cell array of whole numbers beside "domain" and "quality": a value for some elements, `fallback`
// for the others.
struct VyrHostCellArray
{
  std::string name;
  std::unordered_map<const VyrQelElement*, int> values;
  int fallback = -1;
};

// Writes the grid of the part's elements, of `minimumDimension` and above (a solid's cells without
// the faces it was swept from), then all the elements of `second` when it is given (a coating of the
// part's mesh). E_INVALIDARG for a null part; E_FAIL for an element whose connectivity has no VTK
// cell type (the message names it).
HRESULT VyrHostWriteVtu(VyrIQelMeshPart* part, std::ostream& out, std::string& message, int minimumDimension = 0,
                        std::span<const VyrHostCellArray> arrays = {}, VyrIQelMeshPart* second = nullptr);
// The same for several parts in one grid, each node at its part's placement.
HRESULT VyrHostWriteVtu(std::span<const VyrHostPlacedPart> parts, std::ostream& out, std::string& message,
                        int minimumDimension = 0, std::span<const VyrHostCellArray> arrays = {});

class VyrHostOutput
{
public:
  VyrHostOutput() = default;
  ~VyrHostOutput();  // discards what was not committed
  VyrHostOutput(const VyrHostOutput&) = delete;
  VyrHostOutput& operator=(const VyrHostOutput&) = delete;

  // Creates the temporary file beside `path`: proof that the output can be written before any work.
  // E_FAIL with a message that names the path when it cannot be.
  HRESULT Open(const std::string& path, std::string& message);
  // Writes the part's grid into the temporary file and renames it to the output.
  HRESULT Commit(VyrIQelMeshPart* part, std::string& message, int minimumDimension = 0,
                 std::span<const VyrHostCellArray> arrays = {}, VyrIQelMeshPart* second = nullptr);
  HRESULT Commit(std::span<const VyrHostPlacedPart> parts, std::string& message, int minimumDimension = 0,
                 std::span<const VyrHostCellArray> arrays = {});
  // Removes the temporary file.
  void Discard();

  const std::string& GetPath() const { return _path; }
  const std::string& GetTemporaryPath() const { return _temporary; }

  // The temporary file of the output being written, or an empty text: for a signal handler, which
  // may only unlink it.
  static const char* PendingTemporary();

private:
  std::string _path;
  std::string _temporary;
};
