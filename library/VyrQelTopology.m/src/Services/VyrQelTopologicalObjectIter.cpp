#include "VyrQelTopologicalObjectIter.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopologicalObjectIter::VyrQelTopologicalObjectIter(VyrQelTopDomain*)
{
  VYR_NOT_YET("topology services");
}

VyrQelTopologicalObjectIter::VyrQelTopologicalObjectIter(VyrQelTopFace*) { VYR_NOT_YET("topology services"); }

VyrQelTopologicalObjectIter::VyrQelTopologicalObjectIter(VyrQelTopManager*, VyrQelTopologicalDimension)
{
  VYR_NOT_YET("topology services");
}

VyrQelTopologicalObjectIter::~VyrQelTopologicalObjectIter() = default;

VyrQelTopologicalObject* VyrQelTopologicalObjectIter::NextTopologicaObject()
{
  VYR_NOT_YET("topology services");
  return nullptr;
}

VyrQelTopologicalObject* VyrQelTopologicalObjectIter::PrevTopologicaObject()
{
  VYR_NOT_YET("topology services");
  return nullptr;
}
