#include "VyrQelTopAreaSimplificationStep.h"

#include "VyrQelTopAreaOperator.h"
#include "VyrQelTraceServices.h"

#include <algorithm>

VyrQelTopAreaSimplificationStep::VyrQelTopAreaSimplificationStep(VyrQelTopAreaManagerSimplification* manager,
                                                                 VyrQelTopAreaSimplificationStep* previous,
                                                                 const char* name)
    : _Name(name ? name : ""), _Manager(manager)
{
  if (previous)
    previous->_Next = this;
}

HRESULT VyrQelTopAreaSimplificationStep::AddOperator(VyrQelTopAreaOperator* oper, unsigned typeId)
{
  if (_Count == kMaxOperators)
    return VYR_QEL_LOG_ERROR("Too many number of operators in step", E_FAIL);
  if (!oper)
    return VYR_QEL_LOG_ERROR("Inalid NULL operator", E_FAIL);
  _Operators[_Count] = oper;
  _TypeIds[_Count] = typeId;
  ++_Count;
  return S_OK;
}

int VyrQelTopAreaSimplificationStep::GetMaxOperatorSize() const
{
  int size = 0;
  for (int i = 0; i < _Count; ++i)
    size = std::max(size, _Operators[i]->SizeOf());
  return size;
}

VyrQelTopAreaOperator* VyrQelTopAreaSimplificationStep::GetOperatorOfKind(int kind) const
{
  for (int i = 0; i < _Count; ++i)
    if (_Operators[i]->GetKind() == kind)
      return _Operators[i];
  return nullptr;
}

HRESULT VyrQelTopAreaSimplificationStep::SetParameters(unsigned first, unsigned second, unsigned third,
                                                       unsigned fourth, unsigned fifth)
{
  const unsigned values[5] = {first, second, third, fourth, fifth};
  std::copy(values, values + 5, _Parameters);
  return S_OK;
}

unsigned VyrQelTopAreaSimplificationStep::GetParameter(int which) const
{
  return which >= 1 && which <= 5 ? _Parameters[which - 1] : 0u;
}
