// Reads back the grids that vyrqel writes (VyrHostOutput.h): a VTK XML unstructured grid in ASCII,
// of the cell types the writer gives, into a new mesh part of a manager. Anything else, or anything
// garbled, is refused with one line that names what is wrong (an array and a cell, a point or a
// value); nothing is left in the manager then.
#pragma once

#include "VyrResult.h"

#include <string>
#include <string_view>

class VyrIQelMeshManager;
class VyrIQelMeshPart;

// The grid of `text` into a new part `name` of the manager, one mesh domain per value of the cell
// array "domain"; the caller holds the part's reference. E_FAIL with the message for a refused grid.
HRESULT VyrHostParseVtu(std::string_view text, VyrIQelMeshManager* manager, const std::string& name,
                        VyrIQelMeshPart*& part, std::string& message);
// The same from a file.
HRESULT VyrHostReadVtu(const std::string& path, VyrIQelMeshManager* manager, const std::string& name,
                       VyrIQelMeshPart*& part, std::string& message);
