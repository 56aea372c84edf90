/*
 * Keeps a private copy of a byte stream, replaced as a whole by SetBuffer and emptied by
 * DropStream.
 */
#include "VyrQelStreamBuffer.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrQelStreamBuffer, VyrIQelStreamAccess);
VYR_REGISTER_BOA(VyrIQelStreamAccess, VyrQelStreamBuffer);
VYR_REGISTER_TIE(VyrIQelStreamManager, VyrQelStreamBuffer);

VyrQelStreamBuffer::VyrQelStreamBuffer() = default;
VyrQelStreamBuffer::~VyrQelStreamBuffer() = default;

HRESULT VyrQelStreamBuffer::GetBuffer(std::uint32_t& length, const unsigned char*& buffer) const
{
  length = static_cast<std::uint32_t>(_bytes.size());
  // Borrowed pointer into the vector: the next SetBuffer or DropStream can invalidate it.
  buffer = _bytes.empty() ? nullptr : _bytes.data();
  return S_OK;
}

HRESULT VyrQelStreamBuffer::SetBuffer(std::uint32_t length, const unsigned char* buffer)
{
  if (length > 0 && !buffer)
    return E_INVALIDARG;
  _bytes.assign(buffer, buffer + length);
  return S_OK;
}

HRESULT VyrQelStreamBuffer::DropStream()
{
  if (_bytes.empty())
    return S_FALSE;
  _bytes.clear();
  // Clearing alone keeps the capacity; this asks for the memory back as well.
  _bytes.shrink_to_fit();
  return S_OK;
}
