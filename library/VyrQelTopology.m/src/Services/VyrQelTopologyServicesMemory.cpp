// A topology of the partition hex mesher's kind built in memory for a support path, outside any
// mesh part.
#include "VyrQelTopologyServices.h"

#include "VyrBody.h"
#include "VyrIQelParameterWriteAccess.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrPvqTopTools.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTopManager.h"
#include "VyrQelWdnServices.h"

#include <numbers>

namespace
{
constexpr int kLoadingContext = 1;
constexpr int kContextDimension = 12;
constexpr int kVolumeSupport = 3;
constexpr unsigned kLastRightAngleVersion = 6;  // topology versions up to this one tessellate at a right angle

// The body of the path when it can carry a topology of volumes: exact, without wire or point
// domains, and not empty.
VyrBody* MeshableBody(VyrQelPath* path)
{
  VyrQelPathServices::SetContext(path, kLoadingContext, kContextDimension);
  VyrBody* body = nullptr;
  if (FAILED(VyrQelPathServices::GetBody(path, body)) || !body || !VyrPvqTopTools::IsAWdnExactTopology(body))
    return nullptr;
  int lowest = 0;
  int highest = 0;
  int domains = 0;
  VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
  return lowest < 2 || domains == 0 ? nullptr : body;
}
}  // namespace

VyrIQelTopology* VyrQelTopologyServices::CreateMemoryTopology(VyrQelPath* path, double size,
                                                              VyrIQelTessSupport*& support)
{
  support = nullptr;
  if (!path || !MeshableBody(path))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);

  VyrBaseUnknown* object = new VyrObject("VyrQelPartitionHexTopologyObj");
  VyrIQelTopology* topology = nullptr;
  object->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology));
  object->Release();
  if (topology)
    topology->QueryInterface(IID_VyrIQelTessSupport, reinterpret_cast<void**>(&support));
  const HRESULT created = support ? support->CreateSupport(definition) : E_FAIL;
  definition->Release();
  const auto fail = [&]() -> VyrIQelTopology* {
    if (support)
      support->Release();
    support = nullptr;
    if (topology)
      topology->Release();
    return nullptr;
  };
  if (!topology || FAILED(created))
    return fail();

  VyrIQelParameterWriteAccess* parameters = nullptr;
  topology->QueryInterface(IID_VyrIQelParameterWriteAccess, reinterpret_cast<void**>(&parameters));
  if (parameters)
  {
    parameters->SetParameter("GeometrySizeValue", size);
    parameters->SetParameter("MapTopGeom1To1", static_cast<unsigned char>(1));
    parameters->Release();
  }

  if (FAILED(topology->Initialize(nullptr, support->GetSupport())))
    return fail();
  VyrQelTopManager* manager = topology->GetTopologyManager();
  // The load reads the body's volumes only in a topology of dimension 3; without them the build
  // makes no regions and the topology cannot serve a meshability analysis.
  if (manager)
  {
    manager->SetSupportDimension(kVolumeSupport);
    manager->SetTopologyDimension(kVolumeSupport);
  }
  const double angle = manager && manager->GetTopologyVersion() <= kLastRightAngleVersion ? std::numbers::pi / 2.0
                                                                                         : std::numbers::pi / 4.0;
  support->SetTessellationParameters(nullptr, 0, angle);
  // What loads and builds is the topology's; a partial topology is still handed back.
  topology->Load();
  topology->Build();
  return topology;
}
