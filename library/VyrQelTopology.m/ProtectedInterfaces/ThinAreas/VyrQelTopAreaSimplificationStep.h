// One named step of a simplification run: the operators that work in it (at most 12), how their
// candidates are sorted (2 ascending, 4 descending metric) and five parameters that the driver and
// the operators read. The steps of a run form a singly linked list; a step does not own its
// operators.
#pragma once

#include "VyrResult.h"

#include <string>

class VyrQelTopAreaManagerSimplification;
class VyrQelTopAreaOperator;

class VyrQelTopAreaSimplificationStep
{
public:
  static constexpr int kMaxOperators = 12;

  // Links itself behind previous (may be null).
  VyrQelTopAreaSimplificationStep(const char* name, VyrQelTopAreaManagerSimplification* manager,
                                  VyrQelTopAreaSimplificationStep* previous);
  // The operators are not deleted.
  ~VyrQelTopAreaSimplificationStep();
  VyrQelTopAreaSimplificationStep(const VyrQelTopAreaSimplificationStep&) = delete;
  VyrQelTopAreaSimplificationStep& operator=(const VyrQelTopAreaSimplificationStep&) = delete;

  // Stores the operator and its type behind the others. A thirteenth operator, and then a null one,
  // is logged and left out; the caller is not told.
  void AddOperator(VyrQelTopAreaOperator* oper);
  // The largest size among the operators, 0 without any.
  int GetMaxOperatorSize() const;
  // The first operator of a kind (0 edges, 1 areas, 2 propagations), or null.
  VyrQelTopAreaOperator* GetOperator(int objectKind) const;
  // Always S_OK.
  HRESULT SetParameters(unsigned first, unsigned second, unsigned third, unsigned fourth, unsigned fifth);
  // Parameter 1 to 5; 0 for another number.
  unsigned GetParameter(int which) const;

  const char* GetName() const { return _Name.c_str(); }
  VyrQelTopAreaManagerSimplification* GetManager() const { return _Manager; }
  VyrQelTopAreaSimplificationStep* GetNext() const { return _Next; }
  int GetNumberOfOperators() const { return _Count; }
  // Operator i from 0 in insertion order, null outside; its type beside it (0 outside).
  VyrQelTopAreaOperator* GetOperatorAt(int i) const { return i >= 0 && i < _Count ? _Operators[i] : nullptr; }
  int GetOperatorTypeAt(int i) const { return i >= 0 && i < _Count ? _TypeIds[i] : 0; }
  int GetSortOption() const { return _SortOption; }
  void SetSortOption(int option) { _SortOption = option; }

private:
  std::string _Name;
  VyrQelTopAreaManagerSimplification* _Manager = nullptr;
  VyrQelTopAreaSimplificationStep* _Next = nullptr;
  VyrQelTopAreaOperator* _Operators[kMaxOperators] = {};
  int _TypeIds[kMaxOperators] = {};
  int _Count = 0;
  int _SortOption = 0;
  unsigned _Parameters[5] = {0, 0, 0, 0, 0};
};
