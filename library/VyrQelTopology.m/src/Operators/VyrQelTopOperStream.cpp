/*
 * Keeps a record and its bytes in one malloc block, the bytes directly behind the object. Destroy
 * must therefore run the destructor by hand and then call free; a plain delete would not match the
 * allocation.
 */
#include "VyrQelTopOperStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

VyrQelTopOperStream* VyrQelTopOperStream::Create(const unsigned char* bytes, std::uint32_t length)
{
  void* block = std::malloc(sizeof(VyrQelTopOperStream) + length);
  if (!block)
    return nullptr;
  auto* record = new (block) VyrQelTopOperStream();
  record->_Length = length;
  if (length > 0 && bytes)
    std::memcpy(reinterpret_cast<unsigned char*>(record + 1), bytes, length);
  return record;
}

void VyrQelTopOperStream::Destroy(VyrQelTopOperStream* record)
{
  if (!record)
    return;
  record->~VyrQelTopOperStream();
  std::free(record);
}

void VyrQelTopOperStream::DestroyChain(VyrQelTopOperStream* first)
{
  while (first)
  {
    // The link is read before Destroy frees the record that holds it.
    VyrQelTopOperStream* const next = first->_Next;
    Destroy(first);
    first = next;
  }
}

const unsigned char* VyrQelTopOperStream::GetBytes() const
{
  return reinterpret_cast<const unsigned char*>(this + 1);
}
