// The studio's own support and the support built over a mesh part, and the moves of the studio's
// nodes from one to the other.
#include "VyrEQelStudioSupportManager.h"

#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelNode.h"
#include "VyrQelStNode.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

#include <memory>
#include <new>

// Switches a studio between two supports, its own geometric support and one made by a tessellation
// builder, and re-places the studio's nodes on each switch. Initialize has to come first, because
// it fills the two support slots that SetActiveSupport reads. SetActiveSupport then hands the
// chosen support to the studio and moves the nodes in the matching direction. Remove and the
// destructor return to the own support before the builder goes away.
VYR_DEFINE_EXTENSION(VyrEQelStudioSupportManager, VyrIQelStudioSupportManager, "VyrQelTopologyMesher");
VYR_REGISTER_BOA(VyrIQelStudioSupportManager, VyrEQelStudioSupportManager);

namespace
{
constexpr int kOwnSupport = 0;
constexpr int kBuiltSupport = 1;
constexpr int kCheckAll = 2;
}  // namespace

VyrEQelStudioSupportManager::VyrEQelStudioSupportManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStudioSupportManager");
}

VyrEQelStudioSupportManager::~VyrEQelStudioSupportManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStudioSupportManager");
  SetActiveSupport(kOwnSupport);
}

// The pointer returned carries the reference taken by QueryInterface, so the caller has to release
// it. It is null when there is no extended object or when that object is not a studio.
VyrIQelStudio* VyrEQelStudioSupportManager::GetStudio() const
{
  VyrBaseUnknown* host = GetExtendedObject();
  void* found = nullptr;
  if (!host || FAILED(host->QueryInterface(IID_VyrIQelStudio, &found)))
    return nullptr;
  return static_cast<VyrIQelStudio*>(found);
}

HRESULT VyrEQelStudioSupportManager::Initialize(VyrBaseUnknown* meshPart)
{
  const std::unique_ptr<VyrIQelStudio, void (*)(VyrIQelStudio*)> studio(GetStudio(),
                                                                       [](VyrIQelStudio* s) { if (s) s->Release(); });
  // The studio's current support is recorded as its own, so this has to run while the own support
  // is still the active one.
  _Supports[kOwnSupport] = studio ? studio->GetGeomSupport() : nullptr;
  _Builder.reset(new (std::nothrow) VyrQelTessMPSupportManager());
  if (!_Builder)
    return E_OUTOFMEMORY;
  VyrIQelMeshPart* part = nullptr;
  // A mesh part takes precedence; without one the studio itself is given to the builder.
  if (meshPart && SUCCEEDED(meshPart->QueryInterface(IID_VyrIQelMeshPart, reinterpret_cast<void**>(&part))) && part)
  {
    _Builder->AddSupport(part);
    part->Release();
  }
  else if (studio)
    _Builder->AddSupport(studio.get());
  _Supports[kBuiltSupport] = _Builder->GetTesselatedSupport();
  return S_OK;
}

HRESULT VyrEQelStudioSupportManager::Remove()
{
  SetActiveSupport(kOwnSupport);
  _Builder.reset();
  _Supports[kOwnSupport] = _Supports[kBuiltSupport] = nullptr;
  // SetActiveSupport returns early without touching the index when the own slot is empty or no
  // studio is found, so the index is reset here in every case.
  _Active = kOwnSupport;
  return S_OK;
}

HRESULT VyrEQelStudioSupportManager::SetActiveSupport(int index)
{
  // An index already active, outside 0 to 1, or whose slot is empty changes nothing and gives
  // S_FALSE.
  if (index == _Active || index < kOwnSupport || index > kBuiltSupport || !_Supports[index])
    return S_FALSE;
  const std::unique_ptr<VyrIQelStudio, void (*)(VyrIQelStudio*)> studio(GetStudio(),
                                                                       [](VyrIQelStudio* s) { if (s) s->Release(); });
  if (!studio)
    return S_FALSE;
  _Active = index;
  // The support is set before the nodes move, because MoveNodesToBuiltSupport reads it back from
  // the studio.
  studio->SetGeomSupport(_Supports[index]);
  if (index == kBuiltSupport)
    MoveNodesToBuiltSupport(studio.get());
  else
    MoveNodesToOwnSupport(studio.get());
  return S_OK;
}

void VyrEQelStudioSupportManager::MoveNodesToBuiltSupport(VyrIQelStudio* studio)
{
  VyrQelTessSupport* support = studio->GetGeomSupport();
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      VyrQelPointOnSupport* position = node->GetPosition();
      auto* host = static_cast<VyrQelNode*>(node->GetExported());
      // A node without a position or without an exported mesh node keeps the position it has.
      if (!position || !host)
        continue;
      const std::unique_ptr<VyrQelPointOnSupport> moved(position->Clone());
      auto* located = new VyrQel2DPointOnSupport(support, host->GetCoordinates());
      support->LocateOnSupport(host, located);
      // Only the location is taken from the temporary 2D point. The clone keeps the rest of the
      // node's position, and its coordinates are then set to those of the mesh node.
      moved->CopyLocation(located, 0);
      moved->SetCoordinates(host->GetCoordinates());
      node->SetPosition(moved.get());
      delete located;
    }
}

void VyrEQelStudioSupportManager::MoveNodesToOwnSupport(VyrIQelStudio* studio)
{
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    // The partition's support is activated before points are created in it and located.
    studio->ActivateSupport(partition);
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      if (!node->GetPosition())
        continue;
      const double* stored = node->GetCoordinates();
      const double xyz[3] = {stored[0], stored[1], stored[2]};
      const std::unique_ptr<VyrQelPointOnSupport> point(partition->CreatePoint());
      if (!point)
        continue;
      point->SetCoordinates(xyz);
      point->LocateOnSupport(nullptr, 1);
      // The stored coordinates are put back after locating, so the node keeps its exact place in
      // space even if locating shifted the point.
      point->SetCoordinates(xyz);
      node->SetPosition(point.get());
    }
  }
  studio->Check(kCheckAll);
}
