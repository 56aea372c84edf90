/*
 * Answers the modifier's requests for new edges, for external edges taken from boundaries, CAD
 * edges or guides, and for a path between two vertices. The methods share one behaviour: they read
 * no argument, change no state of the modifier and return the value of VYR_NOT_YET with the same
 * topic text. Output references and lists therefore keep what the caller put in them, so a caller
 * must initialize them and test the HRESULT before using any result. The calls are independent of
 * one another and need no order.
 */
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"

#include <cmath>

// The creation of edges and vertices is not built yet: each logs that it is missing and answers a
// failure.

HRESULT VyrQelTopModifier::CreateEdgeBetweenVertices(VyrQelTopDomain*, VyrQelTopVertex*, VyrQelTopVertex*,
                                                     int, VyrQelListOfTopologicalObject*,
                                                     const double /*reals*/[], const int /*integers*/[], int,
                                                     VyrQelListOfTopologicalObject&,
                                                     VyrQelMapOfTopologicalObject&, VyrQelTessCurve*&, double,
                                                     std::uint8_t)
{
  // The result list, the map and the curve reference are left as they came in; an empty list here
  // says nothing about the two vertices.
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgesInDomain(VyrQelTopSplitStep*&, VyrQelTopDomain*, double,
                                               VyrQelTopEdgeExternal*, int, VyrQelListOfTopologicalObject*,
                                               const double /*reals*/[], const int /*integers*/[], int,
                                               VyrQelMapOfTopologicalObject&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgesFromVertices(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopDomain*,
                                                   VyrRawColl<double>&, double,
                                                   VyrQelListOfTopologicalObject&,
                                                   VyrQelMapOfTopologicalObject*)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeOnFace(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                            VyrQelTopDomain*, VyrQelTessCurve*, VyrQelTopEdgeExternal*,
                                            VyrQelTopEdge*&)
{
  // The edge reference is not cleared, unlike in the cut and collapse methods of this class, which
  // null most outputs on entry. A caller that tests the pointer instead of the HRESULT would read
  // its own earlier value.
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeOnFace(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                            VyrQelTopDomain*, VyrQelTessCurve*, VyrQelTopEdgeExternal*, int,
                                            VyrQelListOfTopologicalObject*, const double /*reals*/[],
                                            const int /*integers*/[], int, VyrQelTopEdge*&, int&)
{
  // This overload also leaves its trailing int reference unwritten, so that value carries no
  // status.
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateEdgeOnFaceFromCoor(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*,
                                                    VyrQelTopDomain*, VyrQelTessCurve*, VyrQelTopVertex*,
                                                    VyrQelTopVertex*, const VyrRawColl<double>&,
                                                    VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateExternalEdgesFromBoundaries(int, double, int, const VyrQelTopConstructData&,
                                                             const VyrQelTopWireData&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateExternalEdgesFromVyrEdge(int, std::uint32_t, std::uint8_t, VyrEdge*,
                                                          VyrQelPath*, VyrQelArrayOfPtr*, double, int,
                                                          const VyrQelTopConstructData&,
                                                          const VyrQelTopWireData&, VyrQelTopProjectCurve*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::CreateExternalEdgesFromGuide(int, std::uint32_t, VyrEdge*, VyrQelPath*, double,
                                                        int, const VyrQelTopConstructData&,
                                                        const VyrQelTopWireData&, VyrQelTopProjectCurve*&)
{
  return VYR_NOT_YET("topology edits");
}

HRESULT VyrQelTopModifier::ComputePath2(VyrQelTopVertex*, VyrQelTopVertex*, int,
                                        VyrQelListOfTopologicalObject*, const double /*reals*/[],
                                        const int /*integers*/[], double, std::uint8_t, VyrQelTopDomain*&,
                                        VyrQelTopSplitStep*&, VyrQelTessCurve*&)
{
  // The domain, the split step and the curve are in-out references and keep the caller's pointers,
  // so ownership of what they point to does not move here.
  return VYR_NOT_YET("topology edits");
}
