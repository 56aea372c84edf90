/*
 * Switches the key of one topological dimension between reserved and released on the topology
 * manager. SetOperands or UnStream fills the two operands, InternalCheck bounds them, and Run
 * turns the dimension into its enum value and applies the switch.
 */
#include "VyrQelTopOperReserveKey.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperReserveKey, VyrQelTopOperator, "VyrQelTopOperator027");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperReserveKey);

VyrQelTopOperReserveKey::VyrQelTopOperReserveKey() : VyrQelTopOperator(27)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperReserveKey::SetOperands(std::int16_t dimension, std::int16_t reserve)
{
  _Dimension = dimension;
  _Reserve = reserve;
  Reset();
}

HRESULT VyrQelTopOperReserveKey::InternalCheck()
{
  // Run casts _Dimension to the enum without a test, so its range is held here: from 0 up to, but
  // not including, kVyrQelTopNumberOfDimensions. _Reserve is a switch and takes just 0 (release)
  // or 1 (reserve).
  if (_Dimension < 0 || _Dimension >= kVyrQelTopNumberOfDimensions || _Reserve < 0 || _Reserve > 1)
    return E_FAIL;
  return S_OK;
}

HRESULT VyrQelTopOperReserveKey::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  const auto dimension = static_cast<VyrQelTopologicalDimension>(_Dimension);
  if (_Reserve == 0)
    manager->SetKeyReleased(dimension);
  else
    manager->SetKeyReserved(dimension);
  return S_OK;
}

void VyrQelTopOperReserveKey::Stream()
{
  StreamOperatorVersion();
  StreamShort(&_Dimension);
  StreamShort(&_Reserve);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ty%9u Re%9u MaxOp%9u\n", IsA(),
                                         static_cast<unsigned>(_Dimension), static_cast<unsigned>(_Reserve),
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperReserveKey::UnStream()
{
  UnStreamOperatorVersion(4);
  // The values carry no labels, so they must be read in the order Stream writes them: dimension
  // first, then reserve.
  _Dimension = UnStreamShort();
  _Reserve = UnStreamShort();
  Reset();
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ty%9u Re%9u MaxOp%9u\n", IsA(),
                                         static_cast<unsigned>(_Dimension), static_cast<unsigned>(_Reserve),
                                         GetMaxStreamNumber());
  return S_OK;
}
