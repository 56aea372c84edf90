// Services of the compatible weld checks: the common stretches of two node chains, weld node
// coordinates ordered along the weld's curve, the seed a weld specification imposes and the row
// heights of a mesh part's weld specifications. No state.
//
// Seeds: a positive value is an element length, -n stands for n elements, the largest double for
// no seed. Ranges are pairs (first, last) of 0-based positions in a chain's node array. The caller
// owns every list handed out.
#pragma once

#include "VyrIQelLocalSpecification.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

class VyrIQelMeshPart;
class VyrQelArrayOfPtr;
class VyrQelFEEntities;
class VyrQelListOfFEEntities;
class VyrQelTessCurve;

class VyrQelCompatibleWeldServices
{
public:
  // The stretches that two node chains share, per chain; a closed chain's run may wrap (first >
  // last). A single shared node makes no range. E_INVALIDARG for a missing set.
  static HRESULT AreSharingCommonEdges(VyrQelFEEntities* chains[2], int closed[2], VyrRawCollint ranges[2]);
  // The points (x, y, z triples) reordered along the curve, in its direction; a closed curve's list
  // starts at the point nearest its origin and ends with it again.
  static HRESULT ComputeCoordinates(VyrQelTessCurve* curve, VyrRawColldouble& points, VyrRawColldouble*& ordered);
  // One ordered coordinate list per set (placed by the set's path); a node shared by two sets counts
  // for the first only, and a set without new node, node array or path gets a null entry.
  static HRESULT ComputeCoordinates(VyrQelTessCurve* curve, VyrQelListOfFEEntities* sets, VyrQelArrayOfPtr*& lists);
  static HRESULT GetSpecificationSeed(VyrIQelMeshPart* part, VyrIQelLocalSpecification_var specification,
                                      double& seed);
  // The distinct row heights of the part's external-curve weld specifications.
  static HRESULT GetSpecificationsHeights(VyrIQelMeshPart* part, VyrRawColldouble*& heights);
};
