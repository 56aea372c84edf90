// A byte buffer that copies on write: copies share their bytes until one of them changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VyrByteBuffer
{
public:
  VyrByteBuffer() = default;
  VyrByteBuffer(const void* bytes, std::size_t length) { Append(bytes, length); }

  std::size_t Size() const { return _bytes ? _bytes->size() : 0; }
  bool IsEmpty() const { return Size() == 0; }
  // The bytes; null when empty. Valid until the buffer changes.
  const std::uint8_t* Data() const { return _bytes && !_bytes->empty() ? _bytes->data() : nullptr; }

  void Append(const void* bytes, std::size_t length);
  void Clear() { _bytes.reset(); }
  // True when another buffer shares these bytes.
  bool IsShared() const { return _bytes && _bytes.use_count() > 1; }

private:
  std::vector<std::uint8_t>& Own();

  std::shared_ptr<std::vector<std::uint8_t>> _bytes;
};
