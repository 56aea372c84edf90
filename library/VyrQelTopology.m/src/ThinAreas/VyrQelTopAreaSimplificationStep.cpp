/*
 * Keeps one step of a chain: a bounded list of operators and five numeric parameters. Constructing
 * a step with a predecessor links it in as that predecessor's next step. Operators enter through
 * AddOperator, which refuses a null one, so the searches over the list call each entry without
 * testing it.
 */
#include "VyrQelTopAreaSimplificationStep.h"

#include "VyrQelTopAreaOperator.h"
#include "VyrQelTraceServices.h"

#include <algorithm>

namespace
{
constexpr const char* kSource = "VyrQelTopAreaSimplificationStep";  // the source named in the error log
}  // namespace

VyrQelTopAreaSimplificationStep::VyrQelTopAreaSimplificationStep(const char* name,
                                                                 VyrQelTopAreaManagerSimplification* manager,
                                                                 VyrQelTopAreaSimplificationStep* previous)
    : _Name(name ? name : ""), _Manager(manager)
{
  if (previous)
    previous->_Next = this;
}

VyrQelTopAreaSimplificationStep::~VyrQelTopAreaSimplificationStep()
{
  _Manager = nullptr;
  _Next = nullptr;
  // Pointers are cleared but not deleted, so the operators must be released elsewhere.
  std::fill(_Operators, _Operators + kMaxOperators, nullptr);
  _Count = 0;
}

void VyrQelTopAreaSimplificationStep::AddOperator(VyrQelTopAreaOperator* oper)
{
  // The count is tested first: a full step reports a thirteenth operator even when it is null.
  if (_Count == kMaxOperators)
  {
    VyrQelTraceServices::QelLogError(kSource, 78, "\"Too many number of operators in step\"", E_FAIL);
    return;
  }
  if (!oper)
  {
    VyrQelTraceServices::QelLogError(kSource, 79, "\"Inalid NULL operator\"", E_FAIL);
    return;
  }
  _Operators[_Count] = oper;
  // Shares its index with _Operators, so both are written before the count grows.
  _TypeIds[_Count] = oper->GetOperatorType();
  ++_Count;
}

int VyrQelTopAreaSimplificationStep::GetMaxOperatorSize() const
{
  // A step without operators gives 0.
  int size = 0;
  for (int i = 0; i < _Count; ++i)
    size = std::max(size, _Operators[i]->SizeOf());
  return size;
}

VyrQelTopAreaOperator* VyrQelTopAreaSimplificationStep::GetOperator(int objectKind) const
{
  // When two operators have the same object kind, the one added first wins.
  for (int i = 0; i < _Count; ++i)
    if (_Operators[i]->GetObjectKind() == objectKind)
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
  // Parameters are numbered from 1: which = 1 reads _Parameters[0], while 0 or 6 gives 0.
  return which >= 1 && which <= 5 ? _Parameters[which - 1] : 0u;
}
