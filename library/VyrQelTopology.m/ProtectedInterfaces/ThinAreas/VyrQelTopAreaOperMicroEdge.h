// The micro-edge services that work without an operator object: the H configuration that the
// topology layer removes when it suppresses small edges, and the count of the micro edges left.
#pragma once

#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopEdge;
class VyrQelTopManagerAlgorithms;

class VyrQelTopAreaOperMicroEdge
{
public:
  // 1 when edge is the middle edge of an H: a double edge no longer than lengthLimit whose ends both
  // join three edges, the two others continuing each other at more than 170 degrees, and whose
  // faces meet at 80 degrees or less. It edits nothing; scratch is emptied and left filled.
  static unsigned char InactivateHConfigEdge(VyrQelTopEdge* edge, double lengthLimit,
                                             VyrQelListOfTopologicalObject& scratch);
  // The number of active external edges no longer than the minimum size, or -1 without topology or
  // specifications; label, when given, names the statistics columns; trace prints each one.
  static int WriteMicroEdgeStats(VyrQelTopManagerAlgorithms* algorithms, const char* label, int trace);
};
