/*
 * Manages the lifetime of the algorithm layer's helper objects and of the two reference-counted
 * objects it holds, the topology and the debugger. The area managers are built on request, and a
 * new request replaces the previous one. Remove gives back the helpers, the debugger and the
 * topology, and the destructor relies on it. The topology manager and its specifications are
 * reached through _Topology, so those lookups yield null or 0 while it is unset.
 */
#include "VyrIQelTopology.h"
#include "VyrQelDebugger.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopCaptureEdgeTools.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr const char* kClassName = "VyrQelTopManagerAlgorithms";
}

VyrQelTopManagerAlgorithms::VyrQelTopManagerAlgorithms()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelTopManagerAlgorithms::~VyrQelTopManagerAlgorithms()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  Remove();
}

// Pointers are cleared once freed, so a second call, such as the destructor's after an explicit
// one, finds nothing left to free.
void VyrQelTopManagerAlgorithms::Remove()
{
  delete _AreaSimplification;
  _AreaSimplification = nullptr;
  delete _AreaMesh;
  _AreaMesh = nullptr;
  SetDebugger(nullptr);
  delete _FilletManager;
  _FilletManager = nullptr;
  delete _FeatureManager;
  _FeatureManager = nullptr;
  delete _FilletPropagationManager;
  _FilletPropagationManager = nullptr;
  delete _CaptureEdgeTools;
  _CaptureEdgeTools = nullptr;
  delete _ActivateEdgeAlgorithms;
  _ActivateEdgeAlgorithms = nullptr;
  delete _Modifier;
  _Modifier = nullptr;
  // The topology goes last, so GetTopManager still answers while the helpers above are being
  // destroyed.
  if (_Topology)
    _Topology->Release();
  _Topology = nullptr;
}

VyrQelTopAreaManagerSimplification*
VyrQelTopManagerAlgorithms::CreateAreaSimplification(unsigned char initialize)
{
  // A pointer returned by an earlier call dies here; the layer also owns the new one.
  delete _AreaSimplification;
  _AreaSimplification = new VyrQelTopAreaManagerSimplification(this);
  if (initialize)
    _AreaSimplification->Initialize();
  return _AreaSimplification;
}

VyrQelTopAreaManagerMesh* VyrQelTopManagerAlgorithms::CreateAreaMesh()
{
  delete _AreaMesh;
  _AreaMesh = new VyrQelTopAreaManagerMesh(this);
  _AreaMesh->Initialize();
  return _AreaMesh;
}

unsigned char VyrQelTopManagerAlgorithms::IsThinAreaModeRequested()
{
  VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return 0;
  return specifications->IsSimplificationRequested() || specifications->ComputeBandes() ? 1 : 0;
}

VyrQelTopManager* VyrQelTopManagerAlgorithms::GetTopManager() const
{
  return _Topology ? _Topology->GetTopologyManager() : nullptr;
}

// Null until CreateAreaMesh has run; the simplification manager is not returned here.
VyrQelTopAreaManager* VyrQelTopManagerAlgorithms::GetAreaManager() const { return _AreaMesh; }

HRESULT VyrQelTopManagerAlgorithms::SetDebugger(VyrQelDebugger* debugger)
{
  // The layer keeps a reference, so the host may let its own go while the topology lives.
  if (debugger)
    debugger->AddRef();
  // The new reference is taken first, so passing the debugger already held cannot drop its count
  // to zero in between.
  if (_Debugger)
    _Debugger->Release();
  _Debugger = debugger;
  return S_OK;
}
