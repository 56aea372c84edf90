/*
 * Keeps the list of specifications registered on a topology and applies those that are out of
 * date. Initialize must supply the manager first, as registration and update fail without it.
 * Register and UnRegister keep one reference per listed specification and, when asked to record,
 * inform the manager's current memento, which later calls back with recording off to undo or redo.
 */
#include "VyrQelTopologySpecManager.h"

#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrQelEventsServices.h"
#include "VyrQelTopExternalCurveExplicitation.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTraceServices.h"

namespace
{
constexpr int kModifyTarget = 3;
constexpr double kCurveCleaningRatio = 0.002;  // of the mesh size
constexpr double kWeldCleaningRatio = 0.16;
}  // namespace

VyrQelTopologySpecManager::VyrQelTopologySpecManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTopologySpecManager");
}

VyrQelTopologySpecManager::~VyrQelTopologySpecManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTopologySpecManager");
  for (VyrIQelTopologySpecification* specification : _Specifications)
  {
    if (!specification)
      continue;
    // Called while the registry's reference still holds the specification.
    specification->OnUnregister();
    specification->Release();
  }
  _Specifications.RemoveAll();
}

HRESULT VyrQelTopologySpecManager::Initialize(VyrQelTopManager* manager)
{
  if (!manager)
    return E_INVALIDARG;
  _Manager = manager;
  // The entries are dropped as they are: their references went with the registry they came from.
  _Specifications.RemoveAll();
  return S_OK;
}

// A specification is listed once: a second call adds no entry and takes no reference.
HRESULT VyrQelTopologySpecManager::Register(VyrIQelTopologySpecification* specification, unsigned char record)
{
  if (!specification || !_Manager)
    return E_FAIL;
  bool added = false;
  bool present = false;
  for (int i = _Specifications.Size() - 1; i >= 0 && !present; --i)
    present = _Specifications[i] == specification;
  if (!present)
  {
    _Specifications.Append(specification);
    added = true;
  }
  if (record == 1)
    if (VyrQelTopologyMemento* memento = _Manager->GetCurrentMemento())
      memento->RegisterSpecification(specification);
  if (added)
  {
    specification->AddRef();
    if (record == 1)
      specification->OnRegister();
  }
  return S_OK;
}

HRESULT VyrQelTopologySpecManager::UnRegister(VyrIQelTopologySpecification* specification,
                                              unsigned char record)
{
  if (!specification || !_Manager)
    return E_FAIL;
  // Going downwards keeps the lower indexes valid after a removal. A specification that is not
  // listed still gives S_OK.
  for (int i = _Specifications.Size() - 1; i >= 0; --i)
  {
    if (_Specifications[i] != specification)
      continue;
    // The memento is told before the registry lets go, so that it can take its own reference
    // first.
    if (record == 1)
      if (VyrQelTopologyMemento* memento = _Manager->GetCurrentMemento())
        memento->UnRegisterSpecification(specification);
    _Specifications.Remove(specification);
    if (record == 1)
      specification->OnUnregister();
    specification->Release();
  }
  return S_OK;
}

void VyrQelTopologySpecManager::GetListOfSpec(VyrQelList<VyrIQelTopologySpecification>& specifications) const
{
  specifications = _Specifications;
}

// A non-zero reset applies all specifications again. A failure is counted and the loop goes on, so
// one failing specification does not hold up the others; the call then returns E_FAIL.
HRESULT VyrQelTopologySpecManager::Update(int reset)
{
  VyrQelTopGlobalSpecifications* specifications = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return E_UNEXPECTED;
  double size = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  specifications->GetMeshSizes(size, minSize, maxSize);
  if (_Specifications.Size() > 0 && !_Manager->GetMeshPart())
    return E_UNEXPECTED;
  int failures = 0;
  int curves = 0;
  int welds = 0;
  for (VyrIQelTopologySpecification* specification : _Specifications)
  {
    VyrIQelLocalSpecificationPrivate_var local(specification);
    if (!local)
    {
      ++failures;
      continue;
    }
    // Counted before the up-to-date test, so the cleaning below also runs for curves that needed
    // no new application.
    if (VyrBaseUnknown* implementation = specification->GetImpl())
    {
      if (implementation->IsAKindOf("VyrQelExternalCurveLocalSpec"))
        ++curves;
      if (implementation->IsAKindOf("VyrQelExternalCurveWeldLocalSpec"))
        ++welds;
    }
    if (reset != 0)
      local->SetUpToDate(0);
    if (local->IsUpToDate())
      continue;
    if (FAILED(specification->Apply()))
      ++failures;
    local->SetUpToDate(1);
    VyrQelEventsServices::DispatchModifyEvent(specification, kModifyTarget, nullptr, 0);
  }
  // A second pass, so that PostApply starts once all applications are done. It also covers
  // specifications that were already up to date.
  for (VyrIQelTopologySpecification* specification : _Specifications)
  {
    VyrIQelLocalSpecificationPrivate_var local(specification);
    if (local && local->IsUpToDate())
      specification->PostApply();
  }
  // Curve specifications leave their explicitation to be cleaned: finely for plain curves, at the
  // element size for welds.
  if (curves > 0 || welds > 0)
  {
    // With size 10, curves alone give 0.02. A single weld changes that to 1.6, or to minSize when
    // simplification is requested.
    double tolerance = kCurveCleaningRatio * size;
    if (welds > 0)
      tolerance = _Manager->IsSimplificationRequested() ? minSize : kWeldCleaningRatio * size;
    VyrQelTopExternalCurveExplicitation::CleanExternalCurveExplicitation(_Manager, tolerance);
  }
  return failures > 0 ? E_FAIL : S_OK;
}
