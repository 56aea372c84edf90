// The coatings of a finished mesh, as the commands ask for them (--bars, --skin): a second mesh part
// of the same manager holding bars along the mesh's edges or skins on its solid's free faces.
#pragma once

#include "VyrHostOutput.h"
#include "VyrResult.h"

#include <vector>

class VyrIQelMeshManager;
class VyrIQelMeshPart;
struct VyrHostOptions;

// Whether the options ask for a coating.
bool VyrHostWantsCoating(const VyrHostOptions& options);

// Coats the elements of `meshed` into a new part of the manager, `coating` (null when the options ask
// for none; the caller releases it), and adds to `arrays` the cell array "part" that tells the
// coating's elements (1) from the mesh's (0). The coating's errors are reported on its part; its
// failure is returned.
HRESULT VyrHostCoat(const VyrHostOptions& options, VyrIQelMeshManager* manager, VyrIQelMeshPart* meshed,
                    VyrIQelMeshPart*& coating, std::vector<VyrHostCellArray>& arrays);
