#include "VyrQelPenetrationChecker.h"

#include "VyrQelPenetrationZone.h"

HRESULT VyrQelPenetrationChecker::Compute(const VyrQelListOfMeshPart&, const VyrListPtrVyrMathTransformation&, double,
                                          double, double, int, int& nbInterferences, int& nbPenetrations,
                                          int& nbIntersections, int& nbZones, VyrQelPenetrationZone*& zones,
                                          VyrQelMapUIntToPtr*, VyrQelMapUIntToPtr*, int, const VyrQelListOfFEEntities*)
{
  nbInterferences = nbPenetrations = nbIntersections = nbZones = 0;
  zones = nullptr;
  return VYR_NOT_YET("penetration check");
}

HRESULT VyrQelPenetrationChecker::Compute(const VyrQelListOfMeshPart&, const VyrListPtrVyrMathTransformation&,
                                          const VyrQelListOfFEEntities&, double, double, double, int& nbZones,
                                          VyrQelPenetrationZone*& zones)
{
  nbZones = 0;
  zones = nullptr;
  return VYR_NOT_YET("penetration check");
}
