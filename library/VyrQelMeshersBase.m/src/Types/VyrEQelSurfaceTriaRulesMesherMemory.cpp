// The rules mesher object of the triangle surface mesher: the generic surface rules mesher object on
// its own late type, whose adapter and parameter access make the difference.
#include "VyrEQelSurfaceTriaRulesMesherMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStreamListener.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSurfaceTriaRulesMesherMemory, VyrEQelSurfaceMesherMemory, "VyrQelSurfTriaMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrEQelSurfaceTriaRulesMesherMemory);
VYR_REGISTER_TIE(VyrIQelAdvancedMesher, VyrEQelSurfaceTriaRulesMesherMemory);
VYR_REGISTER_TIE(VyrIQelStreamListener, VyrEQelSurfaceTriaRulesMesherMemory);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrEQelSurfaceTriaRulesMesherMemory);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceTriaRulesMesherMemory";
}  // namespace

VyrEQelSurfaceTriaRulesMesherMemory::VyrEQelSurfaceTriaRulesMesherMemory()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceTriaRulesMesherMemory::~VyrEQelSurfaceTriaRulesMesherMemory()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}
