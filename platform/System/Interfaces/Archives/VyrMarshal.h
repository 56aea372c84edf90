// The archive in which streams are written and read: a sequence of items, each a block of bytes
// with its length.
//
// A writing archive (mode 3) collects items in its data part; its header part is a fixed 8-byte
// mark that a reader recognises. `FlushMarshalHeader` and `FlushMarshalData` copy them out, and the
// data parts of several archives may be put one after the other behind one header: a reader reads
// all their items in one sequence.
//
// Item framing: a 32-bit little-endian byte length, then the bytes. Values are fixed-width:
// 16-bit and 32-bit integers, IEEE doubles, bytes.
//
// A reading archive (mode 4) reads over a buffer of known length. An item whose length runs past
// the end of the buffer, a count that does not fit in the bytes left, or an item read into a
// destination too small for it is a bad item: the reader fails, and stays failed; every later
// read finds no item. The end of the buffer is not a failure: there is simply no next item.
#pragma once

#include "VyrByteBuffer.h"
#include "VyrResult.h"

#include <cstdint>
#include <string>

enum class VyrMarshalMode : int {
  Closed = 0,
  Write = 3,
  Read = 4,
};

class VyrMarshal
{
public:
  VyrMarshal() = default;
  // An archive of that mode (3 write, 4 read); a writing archive is open for writing at once.
  explicit VyrMarshal(int mode);
  explicit VyrMarshal(VyrMarshalMode mode) : VyrMarshal(static_cast<int>(mode)) {}

  VyrMarshalMode GetMode() const { return _mode; }

  // --- Writing

  // Opens the archive for writing with an empty data part (what it held is discarded).
  HRESULT OpenArchiving();
  // Ends writing; the data part stays available to the Flush operations.
  HRESULT CloseArchiving();

  // Appends one item of `byteLength` bytes. E_FAIL when the archive is not open for writing, or
  // for a null `data` with a length.
  HRESULT Write(const void* data, std::uint32_t byteLength);
  HRESULT WriteInt16(std::int16_t value) { return Write(&value, sizeof value); }
  HRESULT WriteUInt16(std::uint16_t value) { return Write(&value, sizeof value); }
  HRESULT WriteInt32(std::int32_t value) { return Write(&value, sizeof value); }
  HRESULT WriteUInt32(std::uint32_t value) { return Write(&value, sizeof value); }
  HRESULT WriteDouble(double value) { return Write(&value, sizeof value); }
  // The text's bytes as one item, without a terminating zero.
  HRESULT WriteText(const std::string& text)
  {
    return Write(text.data(), static_cast<std::uint32_t>(text.size()));
  }

  std::uint32_t FlushHeaderLength() const;
  std::uint32_t FlushDataLength() const;
  // Copy the header part and the data part into `buffer`, which holds `capacity` bytes; a
  // negative capacity means that the caller made room for FlushHeaderLength() or
  // FlushDataLength() bytes. E_FAIL for a null buffer or one too small.
  HRESULT FlushMarshalHeader(void* buffer, std::int64_t capacity) const;
  HRESULT FlushMarshalData(void* buffer, std::int64_t capacity) const;
  // The data part itself, shared until either side changes.
  const VyrByteBuffer& GetData() const { return _data; }

  // --- Reading

  // Opens the archive for reading `length` bytes from `buffer` (copied). The buffer may start with
  // an archive header, which is then skipped, or directly with items. A negative length cannot
  // be read safely: E_INVALIDARG, and the reader is failed.
  HRESULT OpenMemoryBuffer(const void* buffer, std::int64_t length);
  // The same over a byte buffer, shared rather than copied.
  HRESULT OpenMemoryBuffer(const VyrByteBuffer& buffer);
  // Ends reading and forgets the buffer.
  void CloseArchiveBuffer();

  // The byte length of the next item; -1 at the end, or when the reader has failed or the next
  // item is bad (the reader then fails).
  std::int32_t ReadNextLength();

  // Reads the next item into `destination`, which holds `length` bytes; `length` becomes the
  // number of bytes stored. E_FAIL when there is no item, or when it is longer than the
  // destination (a bad item: nothing is stored and the reader fails).
  HRESULT Read(void* destination, std::uint32_t& length);

  // Typed reads: each reads the next item when it has exactly the type's width and returns true;
  // otherwise it reads nothing, leaves the value, and returns false (an item of another width is
  // not a failure of the reader; the caller decides).
  bool ReadInt16(std::int16_t& value) { return ReadExactly(&value, sizeof value); }
  bool ReadUInt16(std::uint16_t& value) { return ReadExactly(&value, sizeof value); }
  bool ReadInt32(std::int32_t& value) { return ReadExactly(&value, sizeof value); }
  bool ReadUInt32(std::uint32_t& value) { return ReadExactly(&value, sizeof value); }
  bool ReadDouble(double& value) { return ReadExactly(&value, sizeof value); }
  // The next item's bytes, whatever its length.
  bool ReadText(std::string& text);

  // The one way to read a count: a 32-bit unsigned item whose value, times `bytesPerElement`,
  // fits in the bytes left after it. Otherwise the reader fails (a missing or short count item
  // too) and `count` becomes 0.
  bool ReadCount(std::uint32_t bytesPerElement, std::uint32_t& count);

  bool IsFailed() const { return _failed; }
  // What made the reader fail, in words ("an item of 9 bytes runs past the end of the archive, 3
  // bytes left"); empty while it has not failed.
  const std::string& GetProblem() const { return _problem; }
  // The bytes not read yet.
  std::uint64_t BytesLeft() const { return _data.Size() - _position; }

private:
  bool ReadExactly(void* value, std::uint32_t width);
  // The length of the next item if it is sound; fails the reader on a bad one.
  bool NextItem(std::uint32_t& length);
  void Fail(std::string problem);

  VyrMarshalMode _mode = VyrMarshalMode::Closed;
  VyrByteBuffer _data;  // the data part when writing, the whole buffer when reading
  std::size_t _position = 0;
  bool _failed = false;
  std::string _problem;  // the first bad item's description
};
