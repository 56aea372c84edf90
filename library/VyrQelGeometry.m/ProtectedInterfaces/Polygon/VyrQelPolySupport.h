// What the export to a polyhedral body keeps per studio face while it builds the body: the face's
// polygon surface, one vertex line per connectivity edge, and the orientation of each edge in it.
#pragma once

#include "VyrListPtrVyrIPolyCurve.h"
#include "VyrRawCollint.h"

class VyrIPolySurface;

struct VyrQelPolySupport
{
  VyrQelPolySupport() = default;
  ~VyrQelPolySupport();
  VyrQelPolySupport(const VyrQelPolySupport&) = delete;
  VyrQelPolySupport& operator=(const VyrQelPolySupport&) = delete;

  VyrIPolySurface* surface = nullptr;
  VyrListPtrVyrIPolyCurve vertexLines;
  VyrRawCollint orientations;
};
