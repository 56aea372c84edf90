/*
 * Appends bytes to shared storage, which is copied first when another owner holds it, so that
 * owner's bytes stay unchanged.
 */
#include "VyrByteBuffer.h"

#include <cstring>

std::vector<std::uint8_t>& VyrByteBuffer::Own()
{
  if (!_bytes)
    _bytes = std::make_shared<std::vector<std::uint8_t>>();
  else if (_bytes.use_count() > 1)
    _bytes = std::make_shared<std::vector<std::uint8_t>>(*_bytes);  // copy on write
  return *_bytes;
}

void VyrByteBuffer::Append(const void* bytes, std::size_t length)
{
  // Returning before Own() spares an empty append the copy.
  if (!bytes || length == 0)
    return;
  std::vector<std::uint8_t>& own = Own();
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  own.insert(own.end(), first, first + length);
}
