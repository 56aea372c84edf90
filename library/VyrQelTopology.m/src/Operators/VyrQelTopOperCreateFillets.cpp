#include "VyrQelTopOperCreateFillets.h"
#include "VyrFillDictionary.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateFillets, VyrQelTopOperator, "VyrQelTopOperator005");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateFillets);

// Recognises the fillets of the topology just loaded, once, right after the load; the record only
// says that it ran and in which mode, so that a replay recomputes the fillets at the same point.

VyrQelTopOperCreateFillets::VyrQelTopOperCreateFillets() : VyrQelTopOperator(5)
{
  SetRecordVersions(1, 0);
  Reset();
}

void VyrQelTopOperCreateFillets::Stream()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms)
    return;
  StreamOperatorVersion();
  VyrQelTopFilletManager* fillets = algorithms->GetFilletManager();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s nbFillets %8d  MaxOp%9u\n", IsA(),
                                         fillets ? fillets->GetNumberOfFillets() : 0, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateFillets::UnStream()
{
  UnStreamOperatorVersion(3);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperCreateFillets::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  if (FAILED(CheckStep(10, 10)))
    return VYR_FAIL("the operator's step is out of range");
  if (manager->GetNumberOfFace() < 1)
    return S_FALSE;
  return S_OK;
}

HRESULT VyrQelTopOperCreateFillets::Run()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopFilletManager* fillets = algorithms ? algorithms->GetFilletManager() : nullptr;
  if (!fillets)
    return E_FAIL;
  const HRESULT initialised = fillets->Initialize();
  if (initialised < 0)
    return initialised;
  // A fresh run uses the current recognition; a replay the mode its record was written with.
  fillets->Compute(IsUnStreamActive() ? GetRecordVersion() : 1);
  return S_OK;
}
