/*
 * Has the propagation manager compute how fillets extend, working from the fillets that the
 * algorithms object already holds. InternalCheck decides whether there is anything to do and Run
 * starts the computation. The record carries no operands or results beyond the operator version,
 * so a replay computes the propagations again from the fillets present at that point.
 */
#include "VyrQelTopOperCreateFilletPropagation.h"
#include "VyrFillDictionary.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateFilletPropagation, VyrQelTopOperator, "VyrQelTopOperator007");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateFilletPropagation);

// Computes how the recognised fillets propagate, right after the load, when the topology is to be
// simplified; otherwise there is nothing to record.

VyrQelTopOperCreateFilletPropagation::VyrQelTopOperCreateFilletPropagation() : VyrQelTopOperator(7)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperCreateFilletPropagation::Stream()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms)
    return;
  StreamOperatorVersion();
  // The manager is consulted only for the count in the trace, and its absence simply prints 0.
  VyrQelTopFilletPropagationManager* propagations = algorithms->GetFilletPropagationManager();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s nbFilletPropagations %8d MaxOp%9u\n", IsA(),
                                         propagations ? propagations->GetNumberOfPropagations() : 0,
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateFilletPropagation::UnStream()
{
  UnStreamOperatorVersion(3);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
  return S_OK;
}

// Separates errors from having nothing to do. S_FALSE is a success code that FAILED does not
// catch, so a caller must compare with S_OK to know whether to run.
HRESULT VyrQelTopOperCreateFilletPropagation::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!manager || !algorithms)
    return E_UNEXPECTED;
  // Both bounds are 10, so the operator is accepted at that step alone.
  if (FAILED(CheckStep(10, 10)))
    return VYR_FAIL("the operator's step is out of range");
  if (manager->GetNumberOfFace() < 1)
    return S_FALSE;
  VyrQelTopFilletManager* fillets = algorithms->GetFilletManager();
  if (!fillets)
    return S_FALSE;
  // Fillets must have been recognised beforehand; with none, or without a request to simplify, the
  // answer is S_FALSE.
  if (fillets->GetNbFillets() > 0)
    return manager->IsSimplificationRequested() ? S_OK : S_FALSE;
  return S_FALSE;
}

HRESULT VyrQelTopOperCreateFilletPropagation::Run()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms)
    return E_UNEXPECTED;
  VyrQelTopFilletPropagationManager* propagations = algorithms->GetFilletPropagationManager();
  if (!propagations)
    return VYR_FAIL("the algorithms have no fillet propagation manager");
  propagations->Compute(algorithms);
  return S_OK;
}
