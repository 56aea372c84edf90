// Stubs of the external vertex's location operations until the kind itself is written: each logs
// that it is missing and answers that nothing was found.
#include "VyrQelTopVertexExternal.h"
#include "VyrResult.h"

void VyrQelTopVertexExternal::SetPosition(const VyrQel2DPointOnSupport&) { VYR_NOT_YET("kind VyrQelTopVertexExternal"); }

HRESULT VyrQelTopVertexExternal::LocateOnFace(double, VyrQelTopEdge*, double /*coordinates*/[], VyrQelTopEdge*,
                                              VyrQelTopologicalObject*& object, unsigned char)
{
  object = nullptr;
  return VYR_NOT_YET("kind VyrQelTopVertexExternal");
}

HRESULT VyrQelTopVertexExternal::LocateOnEdge(double, VyrQelTopEdge*, double /*coordinates*/[],
                                              VyrQelTopologicalObject*& object)
{
  object = nullptr;
  return VYR_NOT_YET("kind VyrQelTopVertexExternal");
}

int VyrQelTopVertexExternal::GetGeometricDegree() const
{
  VYR_NOT_YET("kind VyrQelTopVertexExternal");
  return 0;
}

void VyrQelTopVertexExternal::LocateOnTopology(double, double coordinates[3], VyrQelTopVertex*& vertex,
                                               VyrQelTopEdge*& edge)
{
  GetCoor(coordinates);
  vertex = nullptr;
  edge = nullptr;
  VYR_NOT_YET("kind VyrQelTopVertexExternal");
}
