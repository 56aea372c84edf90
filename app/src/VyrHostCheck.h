// `vyrqel check`: the checks of finished meshes, as a host runs them on placed mesh parts.
//
// Every mesh given becomes a mesh part of a mesh manager of its own, placed by its offset; the
// checkers see the managers with their placements. A STEP part is meshed first as `surface` meshes
// it. The report lists, per check, its counters and its zones (number, box in mm, the summary rows
// the checker gives), then the time. Exit 0 when nothing is found, 1 when findings are listed, 2 for
// bad input or a check the library cannot run yet.
#pragma once

#include "VyrHostOptions.h"

#include <iosfwd>
#include <string>

int VyrHostCheck(const VyrHostOptions& options, std::ostream& out, std::ostream& err);

// "plate.vtu@0,0,10" into the file and its offset; false with the message for a malformed offset.
bool VyrHostSplitPlacement(const std::string& input, std::string& file, double offset[3], bool& placed,
                           std::string& message);
