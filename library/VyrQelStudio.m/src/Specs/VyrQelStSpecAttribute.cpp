// The named attributes of studio specifications, with partitions stored as their tags.
#include "VyrQelStSpecAttribute.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTraceServices.h"

#include <vector>

// Turns a list of partitions into a tag attribute and back, and copies attributes. SetPartitions
// writes the tags and raises _Partitions, while GetPartitions asks the given studio for the
// partition behind each tag, so its result depends on that studio. Clone fills a new attribute
// through the setters and hands it to the caller.
VyrQelStSpecAttribute::VyrQelStSpecAttribute()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStSpecAttribute");
}

VyrQelStSpecAttribute::~VyrQelStSpecAttribute()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStSpecAttribute");
}

VyrQelStSpecAttribute* VyrQelStSpecAttribute::Clone() const
{
  const VyrQelAttributeType type = GetType();
  // A type outside these five gives null before anything is allocated.
  if (type != VyrQelAttributeInteger && type != VyrQelAttributeTag && type != VyrQelAttributeReal &&
      type != VyrQelAttributeText && type != VyrQelAttributeName)
    return nullptr;
  auto* clone = new VyrQelStSpecAttribute();
  clone->SetName(GetName());
  // A text is one value whose size is its own length: it is copied as a text, the numbers as values.
  HRESULT copied = S_OK;
  if (type == VyrQelAttributeText || type == VyrQelAttributeName)
  {
    VyrUnicodeString text;
    copied = GetText(text);
    if (SUCCEEDED(copied))
      copied = clone->SetText(text, type);
  }
  else
    copied = clone->SetValues(type, GetNumberOfValues(), GetValues());
  if (FAILED(copied))
  {
    // The caller gets either a complete copy or null, not a half-filled one.
    clone->Release();
    return nullptr;
  }
  clone->_Partitions = _Partitions;
  return clone;
}

HRESULT VyrQelStSpecAttribute::GetPartitions(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions) const
{
  if (GetType() != VyrQelAttributeTag || !studio)
    return E_UNEXPECTED;
  partitions.Reset();
  const auto* tags = static_cast<const std::uint32_t*>(GetValues());
  // Tags that the studio does not know are skipped, so the list can be shorter than the stored
  // values.
  for (int i = 0; tags && i < GetNumberOfValues(); ++i)
    if (VyrIQelStPartition* partition = studio->GetPartition(tags[i]))
      partitions.Add(partition);
  return S_OK;
}

HRESULT VyrQelStSpecAttribute::SetPartitions(const VyrQelStListOfPartitions& partitions)
{
  if (partitions.GetNumberOf() == 0)
    return E_INVALIDARG;
  std::vector<std::uint32_t> tags;
  // A null entry is stored as tag 0, so the tags keep the positions of the list.
  for (VyrIQelStPartition* partition : partitions)
    tags.push_back(partition ? partition->GetTag() : 0u);
  // When the tags cannot be stored, _Partitions stays as it was.
  VYR_TRY(SetTags(static_cast<int>(tags.size()), tags.data()));
  _Partitions = 1;
  return S_OK;
}
