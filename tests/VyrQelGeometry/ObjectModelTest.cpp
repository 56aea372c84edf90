// The meshing support's classes as the host's object model records them: the topology kinds whose
// support extension each one is, the tessellation provider, the parametric data and the size maps,
// and the identifiers of the support's interfaces.
#include "VyrEQelParametricData.h"
#include "VyrEQelTessProviderPoly.h"
#include "VyrEQelTessSupport3DMeshRules.h"
#include "VyrEQelTessSupportAdaptor.h"
#include "VyrEQelTessSupportBeam.h"
#include "VyrEQelTessSupportObj.h"
#include "VyrEQelTessSupportPartitionHex.h"
#include "VyrEQelTessSupportSurface.h"
#include "VyrEQelTessSupportSurfaceRules.h"
#include "VyrEQelTessSupportSweep.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelTessProvider.h"
#include "VyrIQelTessSupport.h"
#include "VyrQelProximitySizeMap.h"
#include "VyrQelSizeMapAdaptor.h"
#include "VyrQelTessSizeMap.h"
#include "VyrTestObjectModel.h"

#include <gtest/gtest.h>

namespace
{
template <class Class>
VyrTestRegistration SupportOf(std::vector<const char*> lateTypes)
{
  return VyrTestRegistrationOf<Class, VyrIQelTessSupport, VyrEQelTessSupportAdaptor, VyrIQelTessSupport>(
      std::move(lateTypes), VyrCreatorKind::BOA);
}
}  // namespace

TEST(GeometryObjectModel, EveryExtensionIsMadeOnItsLateTypesAsAKindOfItsClasses)
{
  const VyrTestRegistration rows[] = {
      SupportOf<VyrEQelTessSupport3DMeshRules>({"VyrQel3DRulesTopology", "VyrQel3DRulesTopology_Memory",
                                                "VyrQelTetRulesTopology", "VyrQelTetRulesTopology_Memory"}),
      SupportOf<VyrEQelTessSupportBeam>({"VyrQelBeamRulesTopology"}),
      SupportOf<VyrEQelTessSupportObj>({"VyrQelTopologyObj", "VyrQelPartitionHexTopologyObj"}),
      SupportOf<VyrEQelTessSupportPartitionHex>({"VyrQelPartitionHexTopology"}),
      SupportOf<VyrEQelTessSupportSurface>({"VyrQelSurfaceTopology"}),
      SupportOf<VyrEQelTessSupportSurfaceRules>(
          {"VyrQelSurfaceRulesTopology", "VyrQelSurfaceRulesTopology_Memory"}),
      SupportOf<VyrEQelTessSupportSweep>({"VyrQelSweep3DTopology", "VyrQelSweepRulesTopology"}),
      VyrTestRegistrationOf<VyrEQelTessProviderPoly, VyrIQelTessProvider, VyrIQelTessProvider>(
          {"VyrQelTessProviderPoly"}, VyrCreatorKind::BOA),
      VyrTestRegistrationOf<VyrEQelParametricData, VyrIQelParametricData, VyrIQelParametricData>(
          {"VyrQelParametricDataImpl"}, VyrCreatorKind::BOA),
      // Plain classes, made by the library itself and asked for the interface they are.
      VyrTestRegistrationOf<VyrQelProximitySizeMap, VyrIQelSizeMap, VyrQelSizeMapAdaptor, VyrIQelSizeMap>(
          {}, VyrCreatorKind::BOA),
      VyrTestRegistrationOf<VyrQelTessSizeMap, VyrIQelSizeMap, VyrQelSizeMapAdaptor, VyrIQelSizeMap>(
          {}, VyrCreatorKind::BOA),
  };
  for (const VyrTestRegistration& row : rows)
    VyrTestExpectRegistration(row);

  // A size map answers the size-map interface as itself, whichever kind it is.
  VyrQelSizeMapAdaptor* maps[] = {new VyrQelProximitySizeMap(nullptr, 5.0),
                                  new VyrQelTessSizeMap(nullptr, 0.5, 5.0, 0.0, 0.0)};
  for (VyrQelSizeMapAdaptor* map : maps)
  {
    SCOPED_TRACE(map->IsA());
    EXPECT_TRUE(map->IsAKindOf(VyrQelSizeMapAdaptor::ClassName()));
    VyrIQelSizeMap* answer = nullptr;
    ASSERT_EQ(map->QueryInterface(IID_VyrIQelSizeMap, reinterpret_cast<void**>(&answer)), S_OK);
    EXPECT_EQ(answer, static_cast<VyrIQelSizeMap*>(map));
    answer->Release();
    map->Release();
  }
}

TEST(GeometryObjectModel, TheSupportsInterfacesHaveTheirIdentifiers)
{
  for (const VyrTestInterface& row : {
           VyrTestInterfaceOf<VyrIQelParametricData>("VyrIQelParametricData",
                                                     "{3EFCBF16-68C1-45D1-85A5-787DFC36CD35}"),
           VyrTestInterfaceOf<VyrIQelSizeMap>("VyrIQelSizeMap", "{CB29DD12-D23E-464C-993E-F1DA32458865}"),
           VyrTestInterfaceOf<VyrIQelTessProvider>("VyrIQelTessProvider",
                                                   "{E4E20C1D-FED2-444C-9D8C-429815C70A27}"),
           VyrTestInterfaceOf<VyrIQelTessSupport>("VyrIQelTessSupport",
                                                  "{33ED5449-FAB8-4541-B2D4-2B887CF31C29}"),
       })
    VyrTestExpectInterface(row);
}
