// The second stage of `vyrqel layers`: the shell part that `surface` meshed becomes the support of a
// "3D" part meshed by the host's composite hex feature, in one layer, equal layers or one layer per ply.
#pragma once

#include "VyrHostOutput.h"
#include "VyrResult.h"

#include <string>
#include <vector>

class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrObject;
struct VyrHostOptions;

// The "LayerMode" of the composite hex mesher that the options ask for: 1 one layer, 2 equal layers
// (--layers), 3 one layer per ply (--ply).
int VyrHostLayerMode(const VyrHostOptions& options);
// The number of solids stacked on a shell element.
int VyrHostLayerCount(const VyrHostOptions& options);

// Makes and meshes the solid part on `shell`, whose faces are those of `body`; `feature` and `solid`
// receive its mesher feature and the part (the caller releases the part, then the feature) even when
// meshing fails, and `arrays` the cell array "ply" with plies. A fatal error of the library is caught
// and its text left in `fatal`.
HRESULT VyrHostLayers(const VyrHostOptions& options, VyrIQelMeshManager* manager, VyrIQelMeshPart* shell,
                      VyrObject*& feature, VyrIQelMeshPart*& solid, std::vector<VyrHostCellArray>& arrays,
                      std::string& fatal);
