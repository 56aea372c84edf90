// Operator 028: sets or clears status bits of a list of objects (constraint states, the flags of
// specifications and rules). A positive flag value sets those bits, a negative one clears the bits
// of minus that value; AddObject applies the change at once (the object is marked modified) and
// Run does nothing. Without force an object whose status does not change is not recorded.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopOperSetSpecFlag : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperSetSpecFlag)

public:
  VyrQelTopOperSetSpecFlag();
  ~VyrQelTopOperSetSpecFlag() override;

  // Starts a new list.
  void SetOperands(unsigned char force);
  // E_INVALIDARG for a null object, E_FAIL for a zero flag.
  HRESULT AddObject(VyrQelTopologicalObject* object, int flag);
  std::int16_t GetCount() const { return _Count; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  static constexpr std::int16_t kGrowth = 10;

  VyrQelTopologicalObject** _Objects = nullptr;  // owned array
  int* _Flags = nullptr;                         // owned array
  std::int16_t _Count = 0;
  std::int16_t _Capacity = 0;
  std::uint8_t _Force = 0;
};
