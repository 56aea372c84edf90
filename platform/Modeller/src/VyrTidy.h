// Tidies a shape into the form that the modeller's bodies promise (VyrBody.h). Private.
#pragma once

#include <TopoDS_Shape.hxx>

// Splits closed faces and closed edges (same parameter after each), gives every edge its 3D curve
// and p-curves, glues solids that touch so that they share their common faces, sews faces that
// touch and joins the free edges' vertices that coincide, all within `tolerance`. Exceptions of the
// kernel are the caller's to catch.
TopoDS_Shape VyrTidyShape(const TopoDS_Shape& shape, double tolerance);
