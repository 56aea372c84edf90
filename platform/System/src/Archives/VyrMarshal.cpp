/*
 * Writes a sequence of length-prefixed items into a byte buffer and reads them back in the same
 * order. Each item is a four-byte length, lowest byte first, then its bytes; the fixed header is
 * handed out apart from the data. Reads go through NextItem, which checks the item against the
 * bytes left and does not move the position; the read that takes the item does. A recorded failure
 * stops further reads until an archive is opened again.
 */
#include "VyrMarshal.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace
{
// The header part: a mark and the framing version, 8 bytes.
constexpr std::uint8_t kHeader[8] = {'V', 'y', 'r', 'M', 1, 0, 0, 0};
constexpr std::uint32_t kHeaderLength = sizeof kHeader;
constexpr std::uint32_t kLengthPrefix = 4;

void PutLength(std::uint8_t* to, std::uint32_t length)
{
  // Shifts fix the byte order whatever the machine: 300 is written as 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i)
    to[i] = static_cast<std::uint8_t>(length >> (8 * i));
}

std::uint32_t GetLength(const std::uint8_t* from)
{
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(from[i]) << (8 * i);
  return length;
}

HRESULT CopyOut(const void* from, std::size_t length, void* buffer, std::int64_t capacity)
{
  if (!buffer)
    return E_FAIL;
  // With a negative capacity the size is not compared.
  if (capacity >= 0 && static_cast<std::uint64_t>(capacity) < length)
    return E_FAIL;
  if (length)
    std::memcpy(buffer, from, length);
  return S_OK;
}
}  // namespace

VyrMarshal::VyrMarshal(int mode)
{
  if (mode == static_cast<int>(VyrMarshalMode::Write))
    OpenArchiving();
  else if (mode == static_cast<int>(VyrMarshalMode::Read))
    _mode = VyrMarshalMode::Read;  // reads nothing until a buffer is opened
}

HRESULT VyrMarshal::OpenArchiving()
{
  _mode = VyrMarshalMode::Write;
  _data.Clear();
  _position = 0;
  _failed = false;
  _problem.clear();
  return S_OK;
}

HRESULT VyrMarshal::CloseArchiving()
{
  if (_mode != VyrMarshalMode::Write)
    return E_FAIL;
  _mode = VyrMarshalMode::Closed;
  return S_OK;
}

HRESULT VyrMarshal::Write(const void* data, std::uint32_t byteLength)
{
  // Null data is accepted with length 0, which stores a bare prefix, so an empty item keeps its
  // place in the sequence.
  if (_mode != VyrMarshalMode::Write || (!data && byteLength))
    return E_FAIL;
  std::uint8_t prefix[kLengthPrefix];
  PutLength(prefix, byteLength);
  _data.Append(prefix, sizeof prefix);
  _data.Append(data, byteLength);
  return S_OK;
}

std::uint32_t VyrMarshal::FlushHeaderLength() const { return kHeaderLength; }

std::uint32_t VyrMarshal::FlushDataLength() const
{
  // CloseArchiving keeps the bytes, so they can still be measured and flushed after it.
  return _mode == VyrMarshalMode::Read ? 0 : static_cast<std::uint32_t>(_data.Size());
}

HRESULT VyrMarshal::FlushMarshalHeader(void* buffer, std::int64_t capacity) const
{
  return CopyOut(kHeader, kHeaderLength, buffer, capacity);
}

HRESULT VyrMarshal::FlushMarshalData(void* buffer, std::int64_t capacity) const
{
  if (_mode == VyrMarshalMode::Read)
    return E_FAIL;
  if (_data.IsEmpty())
    return buffer ? S_OK : E_FAIL;
  return CopyOut(_data.Data(), _data.Size(), buffer, capacity);
}

HRESULT VyrMarshal::OpenMemoryBuffer(const void* buffer, std::int64_t length)
{
  if (length < 0 || (!buffer && length > 0))
  {
    _mode = VyrMarshalMode::Read;
    _data.Clear();
    _position = 0;
    // Reset first, because Fail keeps an earlier problem while this is set.
    _failed = false;
    Fail(length < 0 ? "the archive's length is not known" : "the archive's bytes are missing");
    return E_INVALIDARG;
  }
  return OpenMemoryBuffer(VyrByteBuffer(buffer, static_cast<std::size_t>(length)));
}

HRESULT VyrMarshal::OpenMemoryBuffer(const VyrByteBuffer& buffer)
{
  _mode = VyrMarshalMode::Read;
  _data = buffer;
  _position = 0;
  _failed = false;
  _problem.clear();
  // The header is optional: with it the first item starts at 8, without it at 0.
  if (_data.Size() >= kHeaderLength && std::memcmp(_data.Data(), kHeader, kHeaderLength) == 0)
    _position = kHeaderLength;
  return S_OK;
}

void VyrMarshal::CloseArchiveBuffer()
{
  // A writer stays in write mode here but loses what it has written.
  if (_mode == VyrMarshalMode::Read)
    _mode = VyrMarshalMode::Closed;
  _data.Clear();
  _position = 0;
}

void VyrMarshal::Fail(std::string problem)
{
  // The first problem is the one to tell: later reads of a failed reader only find nothing.
  if (!_failed)
    _problem = std::move(problem);
  _failed = true;
}

bool VyrMarshal::NextItem(std::uint32_t& length)
{
  length = 0;
  if (_mode != VyrMarshalMode::Read || _failed)
    return false;
  const std::uint64_t left = BytesLeft();
  if (left == 0)
    return false;  // the end: no item, and no failure
  if (left < kLengthPrefix)
  {
    Fail("the archive ends inside the length of an item, " + std::to_string(left) + " bytes left");
    return false;
  }
  length = GetLength(_data.Data() + _position);
  // The subtraction cannot wrap, as at least 4 bytes are left: with 10 left, a length of 6 fits
  // and 7 fails.
  if (length > left - kLengthPrefix)
  {
    Fail("an item of " + std::to_string(length) + " bytes runs past the end of the archive, " +
         std::to_string(left - kLengthPrefix) + " bytes left");
    length = 0;
    return false;
  }
  return true;
}

std::int32_t VyrMarshal::ReadNextLength()
{
  std::uint32_t length = 0;
  // -1 covers the end, a failure and an item too long for a signed result.
  if (!NextItem(length) || length > static_cast<std::uint32_t>(INT32_MAX))
    return -1;
  return static_cast<std::int32_t>(length);
}

HRESULT VyrMarshal::Read(void* destination, std::uint32_t& length)
{
  // On entry length is the room at destination; on return it is the bytes copied, 0 on failure.
  const std::uint32_t capacity = length;
  length = 0;
  std::uint32_t itemLength = 0;
  if (!NextItem(itemLength))
    return E_FAIL;
  if (itemLength > capacity || (!destination && itemLength))
  {
    Fail("an item of " + std::to_string(itemLength) + " bytes is read into room for " +
         std::to_string(destination ? capacity : 0) + " bytes");
    return E_FAIL;
  }
  if (itemLength)
    std::memcpy(destination, _data.Data() + _position + kLengthPrefix, itemLength);
  // An item of 6 bytes at position 8 puts the next one at 18.
  _position += kLengthPrefix + itemLength;
  length = itemLength;
  return S_OK;
}

bool VyrMarshal::ReadExactly(void* value, std::uint32_t width)
{
  std::uint32_t itemLength = 0;
  // Another width records no failure and leaves the item in place, so it can still be read
  // differently.
  if (!NextItem(itemLength) || itemLength != width)
    return false;
  std::uint32_t length = width;
  return SUCCEEDED(Read(value, length));
}

bool VyrMarshal::ReadText(std::string& text)
{
  std::uint32_t itemLength = 0;
  if (!NextItem(itemLength))
    return false;
  // The size comes from the prefix, so zero bytes inside the text are kept.
  text.assign(reinterpret_cast<const char*>(_data.Data() + _position + kLengthPrefix), itemLength);
  _position += kLengthPrefix + itemLength;
  return true;
}

bool VyrMarshal::ReadCount(std::uint32_t bytesPerElement, std::uint32_t& count)
{
  count = 0;
  std::uint32_t value = 0;
  if (!ReadExactly(&value, sizeof value))
  {
    // When NextItem has already failed, Fail keeps that problem and drops the empty string.
    Fail(_failed ? std::string() : "a count is missing, or is not a 32-bit item");
    return false;
  }
  // Widened to 64 bits so the product cannot wrap: 0x40000000 elements of 4 bytes would give 0 in
  // 32 bits and pass.
  if (static_cast<std::uint64_t>(value) * bytesPerElement > BytesLeft())
  {
    Fail("a count of " + std::to_string(value) + " items of " + std::to_string(bytesPerElement) +
         " bytes does not fit in the " + std::to_string(BytesLeft()) + " bytes left in the archive");
    return false;
  }
  count = value;
  return true;
}
