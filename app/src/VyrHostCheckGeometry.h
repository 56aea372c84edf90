// `vyrqel check-geometry`: the CAD checks before meshing on a STEP part: edges of three faces or more
// (--non-manifold), pairs of faces meeting along an edge at less than an angle (--angle DEG: folded
// faces, knife edges) and small pieces apart from the main body (--inclusions RATIO: pieces whose
// box is smaller than RATIO times the largest piece's, inside its box or beside it). With no check
// named, the three run, at 10 degrees and a ratio of 0.01. Each finding is printed as the library
// dumps it. Exit 0 when nothing is found, 1 when findings are listed, 2 for bad input or a check that
// could not run.
#pragma once

#include "VyrHostOptions.h"

#include <iosfwd>

int VyrHostCheckGeometry(const VyrHostOptions& options, std::ostream& out, std::ostream& err);
