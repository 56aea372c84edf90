// The rules mesher object of the quadrangle surface mesher: the generic surface rules mesher object on
// its own late type, whose adapter and parameter access make the difference.
#include "VyrEQelSurfaceQuadRulesMesherMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStreamListener.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSurfaceQuadRulesMesherMemory, VyrEQelSurfaceMesherMemory, "VyrQelSurfQuadMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelSurfaceQuadRulesMesherMemory);
VYR_REGISTER_TIE(VyrIQelAdvancedMesher, VyrEQelSurfaceQuadRulesMesherMemory);
VYR_REGISTER_TIE(VyrIQelStreamListener, VyrEQelSurfaceQuadRulesMesherMemory);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrEQelSurfaceQuadRulesMesherMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceQuadRulesMesherMemory";
}  // namespace

VyrEQelSurfaceQuadRulesMesherMemory::VyrEQelSurfaceQuadRulesMesherMemory()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceQuadRulesMesherMemory::~VyrEQelSurfaceQuadRulesMesherMemory()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}
