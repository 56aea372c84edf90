// Small bodies built in code, for any test. Lengths in millimetres; the exact measures are given so
// that tests can expect them.
#pragma once

#include "VyrBody.h"

#include <functional>
#include <string>
#include <vector>

namespace VyrTestBodies
{
// Sheets.
// 100 × 50 rectangle in z = 0: one face, four edges; area 5000, perimeter 300.
VyrBody_var Plate();
// 100 × 60 rectangle in z = 0 with a hole of radius 10 at (50, 30): area 6000 − 100π; the hole's
// circle is split into two edges on reading.
VyrBody_var PlateWithHole();
// L-bracket 20 wide: a 40 leg in z = 0, a bend of inner radius 5 (a quarter cylinder), a 30 leg
// rising in x = 45; area 20 × 70 + 50π.
VyrBody_var LBracket();
// Open tube of radius 10 and length 40 about the z axis: area 800π; its closed face is split in
// two on reading.
VyrBody_var Tube();
// Three 10-wide sheets on one edge (x = 0, z = 0, y in [0, 10]): two 30 long in z = 0, one 20 high
// in x = 0; area 800; the shared edge bounds three faces.
VyrBody_var TJunction();
// Thin strips in z = 0. A length × width rectangle from the origin: its two long edges face each
// other at the width. A trapezoid whose bottom edge runs from the origin along x for length and
// whose top edge rises from (0, narrow) to (length, wide): the width grows linearly along it.
VyrBody_var Strip(double length, double width);
VyrBody_var Trapezoid(double length, double narrow, double wide);

// A spike on a 60 × 40 plate: two 30 long edges that meet at the origin under `degrees` and open
// onto the plate at x = 30 cos(degrees / 2). A second face fills the rest of the rectangle
// [-10, x + 60] × [-20, 20] around the spike, so that the spike's edges bound two faces.
VyrBody_var FoldBack(double degrees);
// The face between two circular arcs over a chord of 20, `gap` apart at their middle.
VyrBody_var TwoArcs(double gap);

// Solids.
// Box [0, 10] × [0, 20] × [0, 30]: area 2200, volume 6000, 6 faces, 12 edges, 8 vertices.
VyrBody_var Box();
// Sphere of radius 10 about the origin: area 400π.
VyrBody_var Sphere();

// Wires.
// A 50 segment from the origin along x, then an arc of radius 20 turning left by π/2, ending at
// (70, 20, 0): length 50 + 10π, two edges that share a vertex.
VyrBody_var Wire();

struct Named
{
  std::string name;
  std::function<VyrBody_var()> build;
  double area;    // of the faces; 0 for a wire
  double length;  // of the edges of a wire; 0 otherwise
};
// Every body above, with its area or length.
const std::vector<Named>& SmallBodies();
}  // namespace VyrTestBodies
