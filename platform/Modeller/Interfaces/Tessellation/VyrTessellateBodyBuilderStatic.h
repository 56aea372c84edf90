// Tessellates a body for a VyrTessellateParam.
//
// Every edge is cut once, to the sag, angle and step, and every face that it bounds takes those
// points as its boundary; the faces are meshed inside, then their triangles are split on the
// surface until every side is at most the step and every triangle keeps to the sag. So the faces
// meet exactly along their edges.
#pragma once

#include "VyrResult.h"

class VyrBody;
class VyrPvqTessBody;
class VyrTessellateParam;

// For tests: every sweep of flips on a face looks at every inner side, not only at those that
// changed since they were last found to stay. The tessellation must come out the same.
void VyrTessellateLookAtEverySide(bool on);

class VyrTessellateBodyBuilderStatic
{
public:
  VyrTessellateBodyBuilderStatic(VyrBody* body, const VyrTessellateParam& parameters);

  // Runs the tessellation; `result` receives the tessellated body with one reference, or null on
  // failure. `stopOnFailedFace`: 1 makes a face that cannot be meshed fail the run, 0 leaves it
  // without triangles. `withEdges`: 1 tessellates the wire edges as well as the faces' edges.
  HRESULT Run(VyrPvqTessBody*& result, int stopOnFailedFace = 0, int withEdges = 1);

private:
  VyrBody* _body;
  const VyrTessellateParam& _parameters;
};
