// The second stage of `vyrqel inflate`: the shell part that `surface` meshed becomes the support of a
// "3D" part whose mesher is the library's inflation mesher (one layer) or the host's layered one
// (several), with the thickness and offset of every shell element in a table that the shell part
// carries as its representation manager.
#pragma once

#include "VyrHostOutput.h"
#include "VyrResult.h"

#include <string>
#include <vector>

class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrObject;
struct VyrHostOptions;

// Memory a solid element of an inflation takes with its nodes, studio objects and layer records.
inline constexpr double kBytesPerInflatedElement = 2048.0;

// Makes and meshes the solid part on `shell`; `feature` and `solid` receive its mesher feature and the
// part (the caller releases the part, then the feature) even when meshing fails, and `arrays` the
// cell arrays of its elements ("shell" for one layer, "group" for several). A fatal error of the
// library is caught and its text left in `fatal`.
HRESULT VyrHostInflate(const VyrHostOptions& options, VyrIQelMeshManager* manager, VyrIQelMeshPart* shell,
                       VyrObject*& feature, VyrIQelMeshPart*& solid, std::vector<VyrHostCellArray>& arrays,
                       std::string& fatal);
