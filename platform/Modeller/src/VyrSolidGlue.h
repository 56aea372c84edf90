// The general fuse that glues touching solids, in a loadable module of its own,
// libVyrSolidGlue.so, which alone links the kernel's boolean operations (and with them its
// primitives): about 1 MB resident once loaded, which a part of a single solid never needs. The
// reader loads the module beside the platform the first time a shape holds two solids or more.
#pragma once

#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

// The file name of the module, which lies beside the platform's library, and the name of its entry.
inline constexpr char kVyrSolidGlueModule[] = "libVyrSolidGlue.so";
inline constexpr char kVyrSolidGlueEntry[] = "VyrGlueSolids";

// Fuses the solids, splitting their faces where they overlap, so that touching solids share their
// common faces, edges and vertices. True, with the fused shape, when the fuse is done without an
// error and changed something.
extern "C" bool VyrGlueSolids(const TopTools_ListOfShape& solids, TopoDS_Shape& glued);
using VyrGlueSolidsEntry = decltype(&VyrGlueSolids);
