// The stored stream of one component of a mesh part: one contiguous byte buffer that the mesh part
// keeps for the component, written whole and read whole.
#pragma once

#include "VyrBaseUnknown.h"

#include <cstdint>

extern const IID IID_VyrIQelStreamAccess;

class VyrIQelStreamAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStreamAccess)

public:
  // The stored bytes (length 0 and null when nothing is stored); valid until the next `SetBuffer`.
  virtual HRESULT GetBuffer(std::uint32_t& length, const unsigned char*& buffer) const = 0;
  // Replaces the stored bytes by a copy of `length` bytes. E_INVALIDARG for a null buffer with a length.
  virtual HRESULT SetBuffer(std::uint32_t length, const unsigned char* buffer) = 0;
  // The number of stored bytes.
  virtual std::uint32_t GetSize() const = 0;
};
