// The run of the tetrahedral mesher, in a loadable module of its own, libVyrFreeVolumeTetrahedra.so,
// which alone links nglib. nglib brings some seventy libraries with it, whose loading and symbol
// binding cost about 0.2 billion instructions; loaded by the process that fills a volume, when it
// fills one, they cost nothing to a program that only meshes surfaces.
//
// The free volume mesher loads the module in the process that it starts for the tetrahedral mesher,
// finds the entry by its name and calls it; the entry writes its verdict and its result to the pipe.
#pragma once

#include "VyrMathPoint.h"

#include <array>
#include <cstdint>
#include <vector>

// What the tetrahedral mesher's process hands back: its verdict, then the points it appended to the
// boundary points and the tetrahedra. `FrontLeftOpen`: the run was stopped where the mesher's
// advancing front left faces open, before its local repair.
enum class VyrFreeVolumeVerdict : std::int32_t {
  Filled,
  Failed,
  ChangedBoundary,
  MovedBoundaryPoint,
  NotATetrahedron,
  FrontLeftOpen,
};

// The file name of the module, which lies beside the free volume meshers' library, and the name
// of its entry.
inline constexpr char kVyrFreeVolumeTetrahedraModule[] = "libVyrFreeVolumeTetrahedra.so";
inline constexpr char kVyrFreeVolumeTetrahedraEntry[] = "VyrFreeVolumeRunTetrahedra";

// Runs the tetrahedral mesher on the boundary (outward triangles of point indices from 0) at about
// the mesh size and writes to `descriptor` the verdict, then, when filled, the count and coordinates
// of the points added after the boundary points and the count and corners (from 0, in the mesher's
// own corner order) of the tetrahedra.
//
// `order` chooses the order in which the mesher is handed the points and triangles: 0 as given, any
// other number a shuffle of both that is the same on every run; the result is numbered as given
// either way. With `stopWhenFrontLeftOpen`, a run whose advancing front leaves faces open ends there
// with the verdict `FrontLeftOpen`.
extern "C" void VyrFreeVolumeRunTetrahedra(int descriptor, const std::vector<VyrMathPoint>& points,
                                           const std::vector<std::array<int, 3>>& boundary, double meshSize,
                                           int order, bool stopWhenFrontLeftOpen);
using VyrFreeVolumeRunTetrahedraEntry = decltype(&VyrFreeVolumeRunTetrahedra);
