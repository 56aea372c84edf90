// The kernel's side of the modeller's objects. Private to the modeller's sources.
#pragma once

#include "VyrCurve.h"

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Shape.hxx>

struct VyrCellShape
{
  TopoDS_Shape shape;  // a cell is kept in its forward orientation
};

struct VyrCurveGeometry
{
  Handle(Geom_Curve) curve;                        // carries the edge's location
  double tolerance = VyrCurve::kDefaultTolerance;  // the edge's; a curve of no edge keeps the default
};

struct VyrSurfaceGeometry
{
  Handle(Geom_Surface) surface;  // carries the face's location
  double scaleU = 1.0;           // (u, v) of the face = (scaleU × u, scaleV × v) of the surface
  double scaleV = 1.0;
  double uLow = 0.0, vLow = 0.0, uHigh = 0.0, vHigh = 0.0;  // the face's box, in the face's (u, v)
};

struct VyrPCurveGeometry
{
  Handle(Geom2d_Curve) curve;  // in the surface's own parameters
  double scaleU = 1.0;
  double scaleV = 1.0;
};
