// The stored stream of one component of a mesh part.
#pragma once

#include "VyrIQelStreamAccess.h"
#include "VyrIQelStreamManager.h"

#include <vector>

class VyrQelStreamBuffer final : public VyrIQelStreamAccess
{
  VYR_DECLARE_CLASS(VyrQelStreamBuffer)

public:
  VyrQelStreamBuffer();
  ~VyrQelStreamBuffer() override;

  HRESULT GetBuffer(std::uint32_t& length, const unsigned char*& buffer) const override;
  HRESULT SetBuffer(std::uint32_t length, const unsigned char* buffer) override;
  std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(_bytes.size()); }

  // VyrIQelStreamManager, through its tie adapter.
  HRESULT DropStream();
  bool HasStream() const { return !_bytes.empty(); }

private:
  std::vector<unsigned char> _bytes;
};
