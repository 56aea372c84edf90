// The penetration checker: placed shell and solid parts checked with the thickness of their shells
// for intersections, clearance interferences and penetrations, the findings grouped into zones.
//
// Only the entry points that the interference checker calls are declared; the check itself needs
// the thickness solids of the layer meshers, which are not built.
#pragma once

#include "VyrListPtrVyrMathTransformation.h"
#include "VyrResult.h"

class VyrQelListOfFEEntities;
class VyrQelListOfMeshPart;
class VyrQelMapUIntToPtr;
class VyrQelPenetrationZone;

class VyrQelPenetrationChecker
{
public:
  // The full check of the parts (each with its placement, null for none), or of the selected
  // elements only. Zones come back in a new array (delete[]). The 2D-part map receives the element
  // states; the 3D-part map copies of the flagged solid elements.
  static HRESULT Compute(const VyrQelListOfMeshPart& parts, const VyrListPtrVyrMathTransformation& placements,
                         double clearance, double thickness, double thicknessRatio, int autoIntersection,
                         int& nbInterferences, int& nbPenetrations, int& nbIntersections, int& nbZones,
                         VyrQelPenetrationZone*& zones, VyrQelMapUIntToPtr* parts2D, VyrQelMapUIntToPtr* parts3D,
                         int verbose, const VyrQelListOfFEEntities* selection);
  // The depenetration road: the zones of the selected elements, with one item per node to move and
  // its vector.
  static HRESULT Compute(const VyrQelListOfMeshPart& parts, const VyrListPtrVyrMathTransformation& placements,
                         const VyrQelListOfFEEntities& selection, double clearance, double thickness,
                         double thicknessRatio, int& nbZones, VyrQelPenetrationZone*& zones);
};
